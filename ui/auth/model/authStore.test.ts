import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import {
  AUTH_CHANGED, BUSY_RESET_MS, OFFLINE_EXPIRED, createAuthStore, initialsOf, displayName, type AuthDeps, type UserProfile,
} from './authStore';

const DAY = 86_400_000;
const NOW = Date.UTC(2026, 11, 16, 8, 0, 0);
const grace: UserProfile = { email: 'grace@example.test', name: 'Grace', picture: null, sub: 'u-1' };
const ada: UserProfile = { email: 'ada@example.test', name: 'Ada Lovelace', picture: null, sub: 'u-2' };

type Answer = { value: unknown } | { error: string } | { hang: true };

function harness(stored: Record<string, unknown> | null, answers: Partial<Record<string, Answer>> = {}) {
  const storage = memoryStorage(stored ? { 'zarn-auth': JSON.stringify({ state: stored, version: 0 }) } : {});
  const calls: string[] = [];
  let handler: ((payload: unknown) => void) | null = null;
  let listens = 0;
  const table: Partial<Record<string, Answer>> = {
    is_debug_build: { value: false }, auth_configured: { value: true }, auth_restore: { value: null },
    auth_login: { value: null }, auth_logout: { value: null }, ...answers,
  };
  const deps: AuthDeps = {
    invoke: <T,>(cmd: string) => {
      calls.push(cmd);
      const a = table[cmd];
      if (!a) return Promise.reject(`Command ${cmd} not found`);
      if ('hang' in a) return new Promise<T>(() => {});
      return 'error' in a ? Promise.reject(a.error) : Promise.resolve(a.value as T);
    },
    listen: (event, h) => {
      expect(event).toBe(AUTH_CHANGED);
      listens += 1;
      handler = h;
      return Promise.resolve(() => {});
    },
    now: () => Date.now(),
  };
  const { store } = createAuthStore(deps, { storage });
  return {
    store,
    calls,
    storage,
    set: (a: Partial<Record<string, Answer>>) => Object.assign(table, a),
    emit: (payload: unknown) => handler?.(payload),
    listens: () => listens,
    stored: () => JSON.parse(storage.getItem('zarn-auth') ?? 'null'),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

describe('init: what the restore answer makes of the start', () => {
  const signedIn = { value: { accessToken: 'at-1', authenticated: true, profile: grace } };
  it.each([
    ['a restored session', null, signedIn,
      { status: 'authed', user: grace, accessToken: 'at-1', offline: false, error: null, lastAuthedAt: NOW, cachedUser: grace }],
    ['no saved session', null, { value: null }, { status: 'anon', user: null, error: null }],
    ['an answer of another shape', null, { value: { authenticated: false } }, { status: 'anon', user: null }],
    ['offline, last online 6 days ago', { lastAuthedAt: NOW - 6 * DAY, cachedUser: grace }, { error: 'offline:connect failed' },
      { status: 'authed', user: grace, accessToken: null, offline: true, error: null, lastAuthedAt: NOW - 6 * DAY }],
    ['offline, last online 8 days ago', { lastAuthedAt: NOW - 8 * DAY, cachedUser: grace }, { error: 'offline:connect failed' },
      { status: 'anon', user: null, error: OFFLINE_EXPIRED }],
    ['offline, never online', null, { error: 'offline:connect failed' }, { status: 'anon', error: OFFLINE_EXPIRED }],
    ['offline, exactly at the grace', { lastAuthedAt: NOW - 7 * DAY, cachedUser: grace }, { error: 'offline:x' },
      { status: 'anon', error: OFFLINE_EXPIRED }],
    ['any other failure', null, { error: 'keyring unavailable' }, { status: 'anon', error: 'keyring unavailable' }],
  ] as const)('%s', async (_name, stored, restore, expected) => {
    const h = harness(stored, { auth_restore: restore });
    expect(h.store.getState().status).toBe('loading');
    await h.store.getState().init();
    expect(h.store.getState()).toMatchObject(expected);
  });

  it('asks whether this is a debug build and whether sign-in is configured, without waiting for either', async () => {
    const h = harness(null, { is_debug_build: { hang: true }, auth_configured: { value: false } });
    await h.store.getState().init();
    expect(h.store.getState().status).toBe('anon');
    expect(h.store.getState().debugBuild).toBe(false);
    expect(h.store.getState().configured).toBe(false);
  });

  it('listens once per page life, however often init runs', async () => {
    const h = harness(null);
    await h.store.getState().init();
    await h.store.getState().init();
    expect(h.listens()).toBe(1);
  });

  it('an offline restore does not move the time of the last online sign-in', async () => {
    const h = harness({ lastAuthedAt: NOW - DAY, cachedUser: grace }, { auth_restore: { error: 'offline:x' } });
    await h.store.getState().init();
    expect(h.stored().state.lastAuthedAt).toBe(NOW - DAY);
  });

  it('drops stored members of the wrong shape', async () => {
    const h = harness({ lastAuthedAt: 'yesterday', cachedUser: 'grace', guestMode: 'yes' });
    expect(h.store.getState()).toMatchObject({ lastAuthedAt: null, cachedUser: null, guestMode: false });
  });
});

describe('the "auth:changed" event', () => {
  it('a sign-in keeps the earlier cached user when the payload has no profile, and ends guest mode', async () => {
    const h = harness({ cachedUser: grace, guestMode: true, lastAuthedAt: null });
    await h.store.getState().init();
    h.emit({ accessToken: 'at-9', authenticated: true });
    expect(h.store.getState()).toMatchObject({
      status: 'authed', user: null, accessToken: 'at-9', cachedUser: grace, guestMode: false, lastAuthedAt: NOW, busy: false,
    });
  });

  it('a failure while a sign-in waits for the browser shows its error', async () => {
    const h = harness(null);
    await h.store.getState().init();
    await h.store.getState().login();
    h.emit({ authenticated: false, error: 'Sign-in state mismatch — aborted for safety.' });
    expect(h.store.getState()).toMatchObject({ status: 'anon', busy: false, error: 'Sign-in state mismatch — aborted for safety.' });
  });

  it('a stray failure while signed in and not signing in changes nothing', async () => {
    const h = harness(null, { auth_restore: { value: { accessToken: 'at-1', authenticated: true, profile: grace } } });
    await h.store.getState().init();
    h.emit({ authenticated: false, error: 'No login was in progress.' });
    expect(h.store.getState()).toMatchObject({ status: 'authed', user: grace, accessToken: 'at-1', error: null });
  });

  it('a failure while signed out shows its error', async () => {
    const h = harness(null);
    await h.store.getState().init();
    h.emit({ authenticated: false, error: 'No login was in progress.' });
    expect(h.store.getState()).toMatchObject({ status: 'anon', error: 'No login was in progress.' });
  });

  it('the stored text never holds the access token', async () => {
    const h = harness(null);
    await h.store.getState().init();
    h.emit({ accessToken: 'secret-at', authenticated: true, profile: grace });
    expect(h.storage.getItem('zarn-auth')).not.toContain('secret-at');
    expect(Object.keys(h.stored().state).sort()).toEqual(['cachedUser', 'guestMode', 'lastAuthedAt']);
  });
});

describe('operations', () => {
  it('login waits for the browser, and a browser never heard from again clears busy after the reset', async () => {
    const h = harness(null);
    await h.store.getState().init();
    await h.store.getState().login();
    expect(h.store.getState().busy).toBe(true);
    vi.advanceTimersByTime(BUSY_RESET_MS - 1);
    expect(h.store.getState().busy).toBe(true);
    vi.advanceTimersByTime(1);
    expect(h.store.getState().busy).toBe(false);
  });

  it('a second login replaces the first one\'s timer instead of letting it clear busy early', async () => {
    const h = harness(null);
    await h.store.getState().init();
    await h.store.getState().login();
    vi.advanceTimersByTime(BUSY_RESET_MS / 2);
    await h.store.getState().login();
    vi.advanceTimersByTime(BUSY_RESET_MS / 2);
    expect(h.store.getState().busy).toBe(true);
    vi.advanceTimersByTime(BUSY_RESET_MS / 2);
    expect(h.store.getState().busy).toBe(false);
  });

  it('a completed sign-in cancels the busy timer', async () => {
    const h = harness(null);
    await h.store.getState().init();
    await h.store.getState().login();
    h.emit({ accessToken: 'at', authenticated: true, profile: grace });
    await h.store.getState().login();
    h.emit({ authenticated: false, error: 'Sign-in failed: access_denied' });
    await h.store.getState().login();
    vi.advanceTimersByTime(BUSY_RESET_MS - 1);
    expect(h.store.getState().busy).toBe(true);
  });

  it('a login the native side refuses shows its text', async () => {
    const h = harness(null, { auth_login: { error: 'sign-in is not configured in this build' } });
    await h.store.getState().init();
    await h.store.getState().login();
    expect(h.store.getState()).toMatchObject({ busy: false, error: 'sign-in is not configured in this build' });
  });

  it('sign out forgets the user and guest mode, even when the native call fails', async () => {
    const h = harness({ guestMode: true, cachedUser: grace, lastAuthedAt: NOW }, {
      auth_restore: { value: { accessToken: 'at', authenticated: true, profile: grace } }, auth_logout: { error: 'x' },
    });
    await h.store.getState().init();
    await h.store.getState().logout();
    expect(h.store.getState()).toMatchObject({
      status: 'anon', user: null, accessToken: null, cachedUser: null, lastAuthedAt: null, offline: false, guestMode: false,
    });
    expect(h.stored().state).toEqual({ cachedUser: null, guestMode: false, lastAuthedAt: null });
  });

  it('switch account signs out, then starts a sign-in that the late sign-out echo does not end', async () => {
    const h = harness(null, { auth_restore: { value: { accessToken: 'at', authenticated: true, profile: grace } } });
    await h.store.getState().init();
    await h.store.getState().switchAccount();
    h.emit({ authenticated: false });
    expect(h.calls.filter((c) => c.startsWith('auth_l'))).toEqual(['auth_logout', 'auth_login']);
    expect(h.store.getState()).toMatchObject({ status: 'anon', busy: true });
    h.emit({ accessToken: 'at-2', authenticated: true, profile: ada });
    expect(h.store.getState()).toMatchObject({ status: 'authed', user: ada, busy: false });
  });

  it('guest mode clears the error and is stored', async () => {
    const h = harness(null, { auth_restore: { error: 'boom' } });
    await h.store.getState().init();
    h.store.getState().continueAsGuest();
    expect(h.store.getState()).toMatchObject({ guestMode: true, error: null, status: 'anon' });
    expect(h.stored().state.guestMode).toBe(true);
  });

  it.each([
    ['a release build', false, { status: 'anon', user: null }],
    ['a debug build', true, { status: 'authed', user: { sub: 'dev', name: 'Developer', email: null, picture: null }, offline: true }],
  ] as const)('dev bypass in %s', async (_name, debug, expected) => {
    const h = harness(null, { is_debug_build: { value: debug } });
    await h.store.getState().init();
    h.store.getState().devBypass();
    expect(h.store.getState()).toMatchObject(expected);
  });
});

describe('names and initials', () => {
  it.each([
    [{ name: 'Ada Lovelace', email: null }, 'AL'],
    [{ name: null, email: 'jane.doe@example.com' }, 'JD'],
    [{ name: 'grace', email: 'g@x.test' }, 'G'],
    [{ name: '  ', email: null }, '?'],
    [{ name: null, email: null }, '?'],
    [{ name: 'élodie @@ ..brun', email: null }, 'ÉB'],
  ])('%j → %s', (user, initials) => {
    expect(initialsOf(user)).toBe(initials);
  });

  it.each([
    [{ ...grace }, 'Grace'],
    [{ ...grace, name: null }, 'grace@example.test'],
    [{ ...grace, name: '', email: null }, 'Account'],
  ])('display name of %j', (user, name) => {
    expect(displayName(user)).toBe(name);
  });
});
