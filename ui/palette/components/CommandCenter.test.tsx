import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { renderWithOverlays } from '../../test-support/testProgram';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFlagStore, type FlagStore } from '../../base/model/uiFlags';
import { createPaneStatusStore, type PaneStatusRecord, type PaneStatusStore } from '../../base/model/paneStatusStore';
import type { Block, LayoutNode, Workspace } from '../../workspace/model/types';
import { blocksInLayoutOrder, starfield, summaryOf } from '../model/commandCenter';
import { CommandCenter } from './CommandCenter';

let paneStatus: PaneStatusStore;
let flags: FlagStore;
beforeEach(() => {
  paneStatus = createPaneStatusStore();
  flags = createFlagStore();
});
afterEach(() => {
  cleanup();
});

const term = (id: string, extra: Partial<Block> = {}): Block => ({ id, kind: 'terminal', title: id, shell: 'bash', ...extra });
const leaf = (blockId: string): LayoutNode => ({ type: 'leaf', nodeId: `n-${blockId}`, blockId });
const ws = (id: string, blocks: Block[], root: LayoutNode | null = null): Workspace =>
  ({ id, name: id, root, blocks: Object.fromEntries(blocks.map((b) => [b.id, b])), maximizedNodeId: null });

describe('the summary', () => {
  const spaces = [ws('a', [term('t1'), term('t2'), term('t3')]), ws('b', [term('t4'), { id: 'w', kind: 'web', title: 'w' }])];
  it.each<{ name: string; byId: Record<string, PaneStatusRecord>; queued: number; want: object }>([
    { name: 'nothing known: all ready', byId: {}, queued: 0, want: { ready: 4, working: 0, awaiting: 0, queued: 0, pressure: 0 } },
    {
      name: 'statuses counted by kind, pressure over the panes with both figures',
      byId: {
        t1: { status: 'thinking', tokens: 50, tokenLimit: 100 }, t2: { status: 'speaking', tokens: 900 },
        t3: { status: 'awaiting', tokens: 30, tokenLimit: 100 }, t4: { status: 'error' }, w: { status: 'thinking' },
      },
      queued: 3,
      want: { ready: 0, working: 2, awaiting: 1, queued: 3, pressure: 40 },
    },
  ])('$name', ({ byId, queued, want }) => expect(summaryOf(spaces, byId, queued)).toEqual(want));

  it('reads ALL IDLE with the ready count when nothing works, waits or is queued', () => {
    renderWithOverlays(<CommandCenter workspaces={spaces} status={paneStatus} flags={flags} now={() => 0} onJump={vi.fn()} onExit={vi.fn()} />);
    expect(screen.getByText('ALL IDLE · 4 READY')).toBeTruthy();
  });
});

describe('workspace cards', () => {
  it('list blocks depth-first through the tree, then those the tree does not name', () => {
    const root: LayoutNode = {
      type: 'split', nodeId: 's', direction: 'horizontal', sizes: [50, 50],
      children: [{ type: 'split', nodeId: 's2', direction: 'vertical', sizes: [50, 50], children: [leaf('c'), leaf('a')] }, leaf('b'), leaf('c')],
    };
    const space = ws('w', [term('a'), term('b'), term('c'), term('loose')], root);
    expect(blocksInLayoutOrder(space).map((b) => b.id)).toEqual(['c', 'a', 'b', 'loose']);
  });
});

describe('needs you', () => {
  it('a pane turning "awaiting" adds a chip that jumps to it', () => {
    const onJump = vi.fn();
    renderWithOverlays(<CommandCenter workspaces={[ws('a', [term('t1'), term('t2')])]} status={paneStatus} flags={flags} now={() => 0} onJump={onJump} onExit={vi.fn()} />);
    expect(screen.queryByText('NEEDS YOU')).toBeNull();
    act(() => paneStatus.getState().setStatus('t2', { status: 'awaiting', statusSince: 0 }));
    const chip = document.querySelector<HTMLElement>('.zarn-cc-chip[data-block-id="t2"]')!;
    expect(chip.title).toBe('t2 · AWAITING — jump to pane');
    fireEvent.click(chip);
    expect(onJump).toHaveBeenCalledWith('t2');
  });
});

describe('Escape', () => {
  it('leaves, unless a modal is open or the focus is in a text field', () => {
    const onExit = vi.fn();
    renderWithOverlays(<><input aria-label="field" /><CommandCenter workspaces={[]} status={paneStatus} flags={flags} now={() => 0} onJump={vi.fn()} onExit={onExit} /></>);
    flags.getState().setModalOpen(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    flags.getState().setModalOpen(false);
    screen.getByLabelText('field').focus();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onExit).not.toHaveBeenCalled();
    screen.getByLabelText('field').blur();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onExit).toHaveBeenCalledTimes(1);
  });
});

describe('the constellation', () => {
  it('scales its stars and streaks with the area, within their caps', () => {
    let seed = 1;
    const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
    const small = starfield(400, 300, random);
    expect(small.stars).toHaveLength(13);
    expect(small.streaks).toHaveLength(1);
    const big = starfield(4000, 3000, random);
    expect(big.stars).toHaveLength(110);
    expect(big.streaks).toHaveLength(6);
    for (const s of big.stars) expect(s.r >= 0.3 && s.r <= 1.4 && s.strength >= 0.15 && s.strength <= 0.55).toBe(true);
  });
});

describe('dispatch tracers', () => {
  // jsdom lays nothing out: each box is given where a window would put it.
  const boxes: Record<string, DOMRect> = {
    center: new DOMRect(0, 0, 1000, 600),
    backlog: new DOMRect(700, 100, 300, 200),
    t1: new DOMRect(10, 50, 200, 30),
    t2: new DOMRect(10, 900, 200, 30),
  };
  const place = () => vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    if (this.classList.contains('zarn-cc')) return boxes.center!;
    if (this.classList.contains('zarn-cc-backlog')) return boxes.backlog!;
    return boxes[(this as HTMLElement).dataset.blockId ?? ''] ?? new DOMRect();
  });
  const tower = <aside><div className="zarn-cc-backlog">BACKLOG</div></aside>;
  const tracers = () => [...document.querySelectorAll<HTMLElement>('.zarn-cc-tracer')]
    .map((t) => [t.style.left, t.style.top, t.style.getPropertyValue('--tracer-dx'), t.style.getPropertyValue('--tracer-dy')]);

  it('draw one dot per dispatch after the opening, from the backlog to the member row inside the view, for 760 ms', () => {
    vi.useFakeTimers();
    place();
    const spaces = [ws('a', [term('t1'), term('t2')])];
    const earlier = [{ workerId: 't1', taskId: 'old', at: 900 }];
    const view = (events: { workerId: string; taskId: string; at: number }[]) =>
      <CommandCenter workspaces={spaces} status={paneStatus} flags={flags} now={() => 1000} onJump={vi.fn()} onExit={vi.fn()} tower={tower} dispatchEvents={events} />;
    const { rerender } = renderWithOverlays(view(earlier));
    expect(tracers()).toEqual([]);
    // t2's row is scrolled out of the view: no dot for it.
    rerender(view([...earlier, { workerId: 't1', taskId: 'a', at: 1500 }, { workerId: 't2', taskId: 'b', at: 1500 }]));
    expect(tracers()).toEqual([['850px', '200px', '-740px', '-135px']]);
    act(() => void vi.advanceTimersByTime(759));
    expect(tracers()).toHaveLength(1);
    act(() => void vi.advanceTimersByTime(1));
    expect(tracers()).toEqual([]);
    // The same events again draw nothing more.
    rerender(view([...earlier, { workerId: 't1', taskId: 'a', at: 1500 }, { workerId: 't2', taskId: 'b', at: 1500 }]));
    expect(tracers()).toEqual([]);
    vi.useRealTimers();
  });
});
