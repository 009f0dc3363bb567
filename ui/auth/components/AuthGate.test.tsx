// The gate and the account menu against a real store over the fake native
// table: what a user sees at start, in guest mode, signed in and after
// signing out.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeHandler, type FakeNative } from '../../ipc/fake';
import { invoke, listen } from '../../ipc';
import { memoryStorage } from '../../base/model/storage';
import { testProgram, WithProgram } from '../../test-support/testProgram';
import type { ProgramStores } from '../../state/stores';
import { createAuthStore, type AuthStore } from '../model/authStore';
import { AuthGate } from './AuthGate';
import { AccountMenu, SIGN_IN_TITLE } from './AccountMenu';

let fake: FakeNative;
let program: ProgramStores;
const grace = { email: 'grace@example.test', name: 'Grace Hopper', picture: null, sub: 'u-1' };

function setUp(handlers: Record<string, FakeHandler>, stored: Record<string, unknown> | null = null) {
  fake = createFakeNative({
    is_debug_build: () => false, auth_configured: () => true, auth_restore: () => null, auth_logout: () => null,
    auth_login: () => null, ...handlers,
  });
  const storage = memoryStorage(stored ? { 'zarn-auth': JSON.stringify({ state: stored, version: 0 }) } : {});
  const store: AuthStore = createAuthStore({
    invoke: (cmd, args) => invoke(cmd, args),
    listen: (event, h) => listen(event, (e) => h(e.payload)),
    now: () => Date.now(),
  }, { storage }).store;
  program = testProgram({ authStore: store });
  render(
    <WithProgram program={program}>
      <AuthGate store={store} frame={<div>frame</div>}>
        <div>main view</div>
        <AccountMenu store={store} />
      </AuthGate>
    </WithProgram>,
  );
  return store;
}

afterEach(() => {
  cleanup();
  fake?.uninstall();
});

describe('the sign-in gate', () => {
  it('shows the card while the session is checked, then the welcome; guest mode lets the user in', async () => {
    let answer: (v: unknown) => void = () => {};
    setUp({ auth_restore: () => new Promise((r) => { answer = r; }) });
    expect(screen.getByText('Checking your session…')).toBeTruthy();
    expect(screen.getByText('frame')).toBeTruthy();
    expect(program.overlays.getState().count).toBe(1);
    await waitFor(() => expect(fake.callsOf('auth_restore')).toHaveLength(1));
    await act(async () => answer(null));
    expect(screen.getByRole('heading', { name: 'Welcome to Zarn' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Continue without an account' }));
    expect(screen.getByText('main view')).toBeTruthy();
    expect(program.overlays.getState().count).toBe(0);
    expect((await screen.findByTitle(SIGN_IN_TITLE)).textContent).toBe('SIGN IN');
  });

  it('guest mode from an earlier run shows the main view at once, while the session is still checked', async () => {
    setUp({ auth_restore: () => new Promise(() => {}) }, { guestMode: true });
    expect(screen.getByText('main view')).toBeTruthy();
    expect(await screen.findByTitle(SIGN_IN_TITLE)).toBeTruthy();
  });

  // Both sign-in buttons stay in a build without a sign-in server, and a
  // click says at once that it cannot sign in: no browser, no waiting.
  it('says at the click when this build cannot sign in, on the card and in guest mode', async () => {
    const store = setUp({ auth_configured: () => false });
    await waitFor(() => expect(store.getState().configured).toBe(false));
    fireEvent.click(await screen.findByRole('button', { name: /Sign in/ }));
    expect((await screen.findByRole('alert')).textContent).toBe('Sign-in is not configured in this build.');
    expect(screen.queryByText('Waiting for the browser…')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Continue without an account' }));
    expect(screen.getByText('main view')).toBeTruthy();
    const guest = await screen.findByTitle(SIGN_IN_TITLE);
    expect(guest.textContent).toBe('SIGN IN');
    fireEvent.click(guest);
    await waitFor(() => expect(program.toasts.getState().toasts.map((t) => t.message)).toContain('Sign-in is not configured in this build.'));
    expect(fake.callsOf('auth_login')).toEqual([]);
  });

  it('waits for the browser after "Sign in", and shows a failed sign-in\'s error', async () => {
    setUp({});
    fireEvent.click(await screen.findByRole('button', { name: /Sign in/ }));
    await screen.findByText('Waiting for the browser…');
    expect(screen.getByText(/Complete sign-in in your browser/)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Continue without an account' }) as HTMLButtonElement).disabled).toBe(true);
    act(() => fake.emitNative('auth:changed', { authenticated: false, error: 'Sign-in failed: access_denied' }));
    expect(screen.getByRole('alert').textContent).toBe('Sign-in failed: access_denied');
    expect(fake.callsOf('auth_login')).toHaveLength(1);
  });
});

describe('the account menu', () => {
  it('shows the user\'s initials, opens the account popup, and "Sign out" brings the card back', async () => {
    setUp({ auth_restore: () => ({ accessToken: 'at', authenticated: true, profile: grace }) }, { guestMode: true });
    const avatar = await screen.findByRole('button', { name: 'Grace Hopper · grace@example.test' });
    expect(avatar.textContent).toBe('GH');
    fireEvent.click(avatar);
    const menu = screen.getByRole('menu', { name: 'Account' });
    expect(menu.textContent).toContain('OSTREL NET ACCOUNT');
    expect(program.overlays.getState().count).toBe(1);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Sign out' }));
    await screen.findByRole('heading', { name: 'Welcome to Zarn' });
    expect(fake.callsOf('auth_logout')).toHaveLength(1);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('Escape and a press outside close the popup; a press inside does not', async () => {
    setUp({ auth_restore: () => ({ accessToken: 'at', authenticated: true, profile: grace }) });
    const avatar = await screen.findByRole('button', { name: /Grace Hopper/ });
    fireEvent.click(avatar);
    fireEvent.mouseDown(screen.getByText('OSTREL NET ACCOUNT'));
    expect(screen.getByRole('menu')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(avatar);
    fireEvent.mouseDown(screen.getByText('main view'));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(program.overlays.getState().count).toBe(0);
  });

  it('offline from the saved session, the popup says so', async () => {
    setUp({ auth_restore: () => Promise.reject('offline:connect failed') }, { lastAuthedAt: Date.now() - 1000, cachedUser: grace });
    fireEvent.click(await screen.findByRole('button', { name: /Grace Hopper/ }));
    expect(screen.getByText('Offline — using your saved session.')).toBeTruthy();
  });

  it('a picture that fails to load gives way to the initials; it is fetched without a referrer', async () => {
    setUp({ auth_restore: () => ({ accessToken: 'at', authenticated: true, profile: { ...grace, name: null, picture: 'https://pic.example/g.png' } }) });
    const avatar = await screen.findByRole('button', { name: 'grace@example.test · grace@example.test' });
    const img = avatar.querySelector('img')!;
    expect(img.getAttribute('referrerpolicy')).toBe('no-referrer');
    fireEvent.error(img);
    await waitFor(() => expect(avatar.textContent).toBe('GE'));
  });
});
