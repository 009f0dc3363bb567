// The sign-in gate around the main view: the main view while someone is
// signed in or the user chose to go on without an account, else the
// Ostrel Net card. Signing in is optional, so the card always offers the
// way in without an account; in a build that cannot sign in at all, "Sign in"
// says so when clicked.

import { useEffect, type ReactNode } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { useOverlay } from '../../base/components/useOverlay';
import { ZarnLogo } from '../../base/components/ZarnLogo';
import type { AuthStore } from '../model/authStore';
import './auth.css';

export const GATE_TEXT =
  'No account needed — everything runs locally. Signing in to Ostrel Net is optional and powers upcoming sync features across the Velgarde suite.';

// `frame` is drawn above the card (the title bar with the window buttons:
// the window has no native frame).
export function AuthGate({ store, frame, children }: { store: AuthStore; frame?: ReactNode; children: ReactNode }) {
  const status = useSlice(store, (s) => s.status);
  const guestMode = useSlice(store, (s) => s.guestMode);
  useEffect(() => void store.getState().init(), [store]);
  if (status === 'authed' || guestMode) return <>{children}</>;
  return <SignInCard store={store} frame={frame} />;
}

function SignInCard({ store, frame }: { store: AuthStore; frame: ReactNode }) {
  const status = useSlice(store, (s) => s.status);
  const busy = useSlice(store, (s) => s.busy);
  const error = useSlice(store, (s) => s.error);
  const debugBuild = useSlice(store, (s) => s.debugBuild);
  useOverlay(true);
  const auth = () => store.getState();
  return (
    <div className="zarn-auth-screen">
      {frame}
      <div className="zarn-auth-body">
      <section className="zarn-auth-card" role="dialog" aria-modal="true" aria-label="Sign in to Ostrel Net">
        <div className="zarn-auth-brand">
          <ZarnLogo size={40} />
          <span className="zarn-auth-net">OSTREL NET</span>
        </div>
        {status === 'loading' ? (
          <div className="zarn-auth-checking" role="status"><span className="zarn-auth-spinner" aria-hidden="true" />Checking your session…</div>
        ) : (
          <>
            <h1 className="zarn-auth-heading">Welcome to Zarn</h1>
            <p className="zarn-auth-text">{GATE_TEXT}</p>
            <div className="zarn-auth-actions">
              <button type="button" className="zarn-auth-primary" disabled={busy}
                onClick={() => void auth().login()}>
                {busy ? 'Waiting for the browser…' : <>Sign in <span aria-hidden="true">→</span></>}
              </button>
              <button type="button" className="zarn-auth-secondary" disabled={busy} onClick={() => auth().continueAsGuest()}>
                Continue without an account
              </button>
            </div>
            {busy && <p className="zarn-auth-note">Complete sign-in in your browser. This window updates automatically when you're done.</p>}
            {error && <div className="zarn-auth-error" role="alert">{error}</div>}
          </>
        )}
      </section>
      {debugBuild && (
        <button type="button" className="zarn-auth-devskip" onClick={() => auth().devBypass()}>skip for now (dev only)</button>
      )}
      </div>
    </div>
  );
}
