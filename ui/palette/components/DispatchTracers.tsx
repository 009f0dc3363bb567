// Dots that fly from the dispatch tower's backlog to the member a task was
// just dispatched to, one per dispatch event after the command center
// opened, each for 760 ms.

import { useEffect, useRef, useState, type CSSProperties, type RefObject } from 'react';
import type { DispatchEvent } from '../../tasks/model/task';
import { TRACER_MS, newDispatches, tracerPath, type TracerPath } from '../model/dispatchTracers';

interface Tracer extends TracerPath { key: string }

const boxOf = (el: Element | null | undefined) => (el ? el.getBoundingClientRect() : null);

export function DispatchTracers({ events, center, now }: {
  events: readonly DispatchEvent[]; center: RefObject<HTMLElement | null>; now(): number;
}) {
  const drawnUpTo = useRef<number | null>(null);
  drawnUpTo.current ??= now();
  const [tracers, setTracers] = useState<Tracer[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const root = center.current;
    const { fresh, drawnUpTo: mark } = newDispatches(events, drawnUpTo.current!);
    drawnUpTo.current = mark;
    if (!root || fresh.length === 0) return;
    const backlog = boxOf(root.querySelector('.zarn-cc-backlog'));
    const added: Tracer[] = [];
    const rows = [...root.querySelectorAll<HTMLElement>('.zarn-cc-row')];
    for (const e of fresh) {
      const row = boxOf(rows.find((r) => r.dataset.blockId === e.workerId));
      const path = tracerPath(backlog, row, root.getBoundingClientRect());
      if (path) added.push({ ...path, key: `${e.taskId}:${e.at}` });
    }
    if (added.length === 0) return;
    setTracers((list) => [...list, ...added]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setTracers((list) => list.filter((t) => !added.includes(t)));
    }, TRACER_MS);
    timers.current.add(timer);
  }, [events, center]);

  useEffect(() => () => timers.current.forEach(clearTimeout), []);

  return (
    <>
      {tracers.map((t) => (
        <span key={t.key} className="zarn-cc-tracer" aria-hidden="true"
          style={{ left: t.x, top: t.y, '--tracer-dx': `${t.dx}px`, '--tracer-dy': `${t.dy}px`, animationDuration: `${TRACER_MS}ms` } as CSSProperties} />
      ))}
    </>
  );
}
