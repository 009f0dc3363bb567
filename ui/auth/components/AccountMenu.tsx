// The account menu in the title bar: a small "SIGN IN" in guest mode, the
// user's avatar once signed in, and under it the popup with the account,
// "Switch account" and "Sign out". The popup counts as an open overlay so
// browser panes' native views never draw over it.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useSlice } from '../../base/components/useSlice';
import { useOverlay } from '../../base/components/useOverlay';
import type { PushToast } from '../../base/model/toasts';
import { useProgram } from '../../state/programContext';
import { displayName, initialsOf, type AuthStore, type UserProfile } from '../model/authStore';
import { accountPopupPlace } from '../model/placement';
import './auth.css';

export const SIGN_IN_TITLE = 'Sign in to Ostrel Net (optional — powers upcoming sync features)';

export function AccountMenu({ store }: { store: AuthStore }) {
  const { pushToast } = useProgram();
  const user = useSlice(store, (s) => s.user);
  const guestMode = useSlice(store, (s) => s.guestMode);
  const busy = useSlice(store, (s) => s.busy);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);

  if (!user) {
    if (!guestMode) return null;
    return (
      <div className="zarn-account">
        <button type="button" className="zarn-account-signin" title={SIGN_IN_TITLE} disabled={busy}
          onClick={() => void signInFromGuest(store, pushToast)}>
          {busy ? 'SIGNING IN…' : 'SIGN IN'}
        </button>
      </div>
    );
  }
  const title = user.email ? `${displayName(user)} · ${user.email}` : displayName(user);
  return (
    <div className="zarn-account">
      <button ref={button} type="button" className="zarn-account-avatar" title={title} aria-label={title}
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <Avatar user={user} size={24} />
      </button>
      {open && <AccountPopup store={store} user={user} anchor={button} onClose={() => setOpen(false)} />}
    </div>
  );
}

// The card is not shown in guest mode, so a refusal shows as a notification.
async function signInFromGuest(store: AuthStore, pushToast: PushToast): Promise<void> {
  await store.getState().login();
  const { error } = store.getState();
  if (error) pushToast(error, 'error', 4000);
}

export function Avatar({ user, size }: { user: UserProfile; size: number }) {
  const [broken, setBroken] = useState<string | null>(null);
  const style = { width: size, height: size, fontSize: Math.round(size * 0.42) };
  if (user.picture && broken !== user.picture) {
    return (
      <img className="zarn-avatar" src={user.picture} alt="" referrerPolicy="no-referrer" style={style}
        onError={() => setBroken(user.picture)} draggable={false} />
    );
  }
  return <span className="zarn-avatar zarn-avatar-initials" style={style} aria-hidden="true">{initialsOf(user)}</span>;
}

function AccountPopup({ store, user, anchor, onClose }: {
  store: AuthStore; user: UserProfile; anchor: { current: HTMLElement | null }; onClose(): void;
}) {
  const offline = useSlice(store, (s) => s.offline);
  const popup = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  useOverlay(true);
  useLayoutEffect(() => {
    const measure = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (!rect) return;
      setPlace(accountPopupPlace(rect, popup.current?.offsetWidth ?? 0, window.innerWidth));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [anchor]);
  // A press on the avatar itself toggles through its own click.
  useDismissOutside([popup, anchor], onClose);
  const run = (action: () => Promise<void>) => () => {
    onClose();
    void action();
  };
  return createPortal(
    <div ref={popup} className="zarn-account-popup" role="menu" aria-label="Account"
      style={{ left: place?.left ?? -9999, top: place?.top ?? -9999 }}>
      <div className="zarn-account-head">OSTREL NET ACCOUNT</div>
      <div className="zarn-account-who">
        <Avatar user={user} size={40} />
        <div className="zarn-account-names">
          <div className="zarn-account-name">{displayName(user)}</div>
          {user.email && <div className="zarn-account-email">{user.email}</div>}
        </div>
      </div>
      {offline && <div className="zarn-account-offline">Offline — using your saved session.</div>}
      <button type="button" role="menuitem" className="zarn-account-item" onClick={run(() => store.getState().switchAccount())}>
        Switch account
      </button>
      <button type="button" role="menuitem" className="zarn-account-item is-destructive" onClick={run(() => store.getState().logout())}>
        Sign out
      </button>
    </div>,
    document.body,
  );
}

// Escape, or a mouse press outside the avatar and the popup, closes. The
// listeners go in after the opening click, so that click does not count.
function useDismissOutside(refs: { current: HTMLElement | null }[], onClose: () => void): void {
  const close = useRef(onClose);
  close.current = onClose;
  const watched = useRef(refs);
  watched.current = refs;
  useEffect(() => {
    const press = (e: MouseEvent) => {
      const target = e.target;
      if (target instanceof Node && watched.current.some((r) => r.current?.contains(target))) return;
      close.current();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      close.current();
    };
    document.addEventListener('mousedown', press, true);
    document.addEventListener('keydown', key, true);
    return () => {
      document.removeEventListener('mousedown', press, true);
      document.removeEventListener('keydown', key, true);
    };
  }, []);
}
