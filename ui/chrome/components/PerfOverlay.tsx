// The performance overlay (toggled with `perf.overlay`): frames per second
// counted over 500 ms windows, and the program's memory, session count and
// uptime from `app_diag` every 1,500 ms. Runs only while shown.

import { useEffect, useRef, useState } from 'react';
import { useOverlay } from '../../base/components/useOverlay';
import { invoke } from '../../ipc';
import { FpsCounter, fpsTone, rssView, uptimeText } from '../model/metrics';

interface DiagSample { rss_mb: number | null; ptys: number; uptime_s: number }

export function PerfOverlay() {
  const [fps, setFps] = useState<number | null>(null);
  const [diag, setDiag] = useState<DiagSample | null>(null);
  const box = useRef<HTMLDivElement>(null);
  useOverlay(true, box);

  useEffect(() => {
    const counter = new FpsCounter(performance.now());
    let frame = requestAnimationFrame(function tick(now) {
      const value = counter.frame(now);
      if (value !== null) setFps(value);
      frame = requestAnimationFrame(tick);
    });
    let live = true;
    const ask = () => invoke<DiagSample>('app_diag').then((d) => live && setDiag(d), () => {});
    ask();
    const timer = setInterval(ask, 1500);
    return () => {
      live = false;
      cancelAnimationFrame(frame);
      clearInterval(timer);
    };
  }, []);

  const rss = rssView(diag?.rss_mb);
  return (
    <div ref={box} className="zarn-perf" aria-hidden="true">
      <div>◆ PERF <span className={`tone-${fps === null ? 'done' : fpsTone(fps)}`}>{fps === null ? '—' : `${fps} fps`}</span></div>
      <div>RSS <span className={`tone-${rss.tone}`}>{diag ? rss.text : '—'}</span></div>
      <div>PTY {diag ? diag.ptys : '—'}</div>
      <div>UP {diag ? uptimeText(diag.uptime_s) : '—'}</div>
    </div>
  );
}
