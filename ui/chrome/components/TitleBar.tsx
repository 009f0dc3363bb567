// The 36 px title bar of the undecorated window: drag regions (the page
// bridge moves the window from elements carrying data-zarn-drag-region and
// toggles maximize on a double click there), the logo, the version, the
// caller's tabs and buttons, and the three window buttons.

import { useEffect, useState, type ReactNode } from 'react';
import { close, getVersion, isMaximized, minimize, onResized, toggleMaximize } from '../../ipc';

export interface TitleBarProps {
  tabs?: ReactNode;
  center?: ReactNode;
  buttons?: ReactNode;
  // Without it (the sign-in screen) the logo is only a mark.
  onLogo?(): void;
  // Asked before the window closes (unsaved edits); false keeps it.
  mayClose?(): boolean;
  // Runs before the window closes (writes what is still pending).
  beforeClose(): void;
}

export function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | null = null;
    const read = () => isMaximized().then((m) => live && setMaximized(m === true), () => {});
    read();
    onResized(() => void read()).then((u) => (live ? (unlisten = u) : u()), () => {});
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);
  return maximized;
}

export function TitleBar({ tabs, center, buttons, onLogo, mayClose, beforeClose }: TitleBarProps) {
  const [version, setVersion] = useState<string | null>(null);
  const maximized = useMaximized();
  useEffect(() => {
    let live = true;
    getVersion().then((v) => live && typeof v === 'string' && setVersion(v), () => {});
    return () => { live = false; };
  }, []);

  const onClose = () => {
    if (mayClose && !mayClose()) return;
    try {
      beforeClose();
    } finally {
      close().catch((e) => console.error('closing the window failed', e));
    }
  };

  return (
    <header className="zarn-titlebar" data-zarn-drag-region="">
      <div className="zarn-titlebar-start" data-zarn-drag-region="">
        {onLogo
          ? <button type="button" className="zarn-logo" title="Theme settings" onClick={onLogo}>◆</button>
          : <span className="zarn-logo" data-zarn-drag-region="">◆</span>}
        {version !== null && <span className="zarn-version" data-zarn-drag-region="">v{version}</span>}
      </div>
      {tabs}
      <div className="zarn-titlebar-fill" data-zarn-drag-region="">{center}</div>
      {buttons}
      <div className="zarn-window-buttons">
        <button type="button" className="zarn-winbtn" title="Minimize" aria-label="Minimize"
          onClick={() => void minimize().catch(() => {})}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true"><path d="M0 5h10" stroke="currentColor" /></svg>
        </button>
        <button type="button" className="zarn-winbtn" title={maximized ? 'Restore' : 'Maximize'} aria-label={maximized ? 'Restore' : 'Maximize'}
          onClick={() => void toggleMaximize().catch(() => {})}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" fill="none" stroke="currentColor">
            {maximized
              ? <><rect x="0.5" y="2.5" width="7" height="7" /><path d="M2.5 2.5v-2h7v7h-2" /></>
              : <rect x="0.5" y="0.5" width="9" height="9" />}
          </svg>
        </button>
        <button type="button" className="zarn-winbtn zarn-winbtn-close" title="Close" aria-label="Close" onClick={onClose}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true"><path d="M0 0l10 10M10 0L0 10" stroke="currentColor" /></svg>
        </button>
      </div>
    </header>
  );
}
