// The desktop's 34 px menu bar: the logo with "· desktop", the system gauges
// and the backdrop button, a clock (hours and minutes) and the account menu.

import { useEffect, useState, type ReactNode } from 'react';

const two = (n: number) => String(n).padStart(2, '0');

export function useClock(): string {
  const read = () => {
    const d = new Date();
    return `${two(d.getHours())}:${two(d.getMinutes())}`;
  };
  const [text, setText] = useState(read);
  useEffect(() => {
    const timer = setInterval(() => setText(read()), 1000);
    return () => clearInterval(timer);
  }, []);
  return text;
}

export interface DesktopMenuBarProps {
  gauges: ReactNode;
  backdropOn: boolean;
  onBackdrop(): void;
  account?: ReactNode;
}

export function DesktopMenuBar({ gauges, backdropOn, onBackdrop, account }: DesktopMenuBarProps) {
  const clock = useClock();
  return (
    <div className="zarn-desk-menubar">
      <span className="zarn-desk-logo"><span className="zarn-logo">◆</span> zarn <span className="zarn-desk-logo-mode">· desktop</span></span>
      <span className="zarn-spacer" />
      {gauges}
      <button type="button" className={`zarn-status-icon${backdropOn ? ' is-on' : ''}`}
        title="Backdrop (image / video / animation / scanlines)" onClick={onBackdrop}>▦</button>
      <span className="zarn-desk-clock" aria-label="Clock">{clock}</span>
      {account}
    </div>
  );
}
