// The account state of the sign-in gate and the account menu ("zarn-auth",
// version 0). Only the time of the last online sign-in, the profile seen
// then and the guest choice are stored; the access token lives in memory
// only. The sign-in itself runs natively (the browser, the deep link, the
// keyring); this store asks for it and follows the "auth:changed" event.
//
// Nothing here is ever logged: payloads carry tokens, and whatever the page
// prints ends up in the program's log.

import type { StoreApi } from 'zustand/vanilla';
import { realTimers, type Timers } from '../../base/model/timers';
import { createPersistedStore, type PersistDeps, type PersistSpec, type PersistedStore } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import type { CommandName } from '../../ipc/commands';

export interface UserProfile {
  email: string | null;
  name: string | null;
  picture: string | null;
  sub: string;
}

export type AuthStatus = 'loading' | 'authed' | 'anon';

export interface AuthData {
  status: AuthStatus;
  user: UserProfile | null;
  accessToken: string | null;
  error: string | null;
  busy: boolean;
  offline: boolean;
  lastAuthedAt: number | null;
  cachedUser: UserProfile | null;
  debugBuild: boolean;
  guestMode: boolean;
  // Whether this build has a sign-in server at all; null until it said so.
  configured: boolean | null;
}

export interface AuthState extends AuthData {
  init(): Promise<void>;
  login(): Promise<void>;
  logout(): Promise<void>;
  switchAccount(): Promise<void>;
  continueAsGuest(): void;
  devBypass(): void;
}

export interface AuthDeps {
  invoke<T>(cmd: CommandName, args?: Record<string, unknown>): Promise<T>;
  // Resolves once the listener is in place; the handler gets the payload.
  listen(event: string, handler: (payload: unknown) => void): Promise<unknown>;
  now(): number;
  timers?: Timers;
}

export const AUTH_CHANGED = 'auth:changed';
export const OFFLINE_GRACE_MS = 604_800_000;
export const BUSY_RESET_MS = 120_000;
export const NOT_CONFIGURED = 'Sign-in is not configured in this build.';
export const OFFLINE_EXPIRED =
  "You're offline and your saved session has expired — reconnect to sign in.";

export const authSpec: PersistSpec<AuthState> = {
  key: STORE_KEYS.auth.key,
  version: STORE_KEYS.auth.version,
  partialize: (s) => ({ lastAuthedAt: s.lastAuthedAt, cachedUser: s.cachedUser, guestMode: s.guestMode }),
  // Stored text is outside input: keep only members of the right shape.
  repair: (s) => ({
    ...s,
    lastAuthedAt: typeof s.lastAuthedAt === 'number' && Number.isFinite(s.lastAuthedAt) ? s.lastAuthedAt : null,
    cachedUser: asProfile(s.cachedUser),
    guestMode: s.guestMode === true,
  }),
};

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const textOrNull = (v: unknown): string | null => (typeof v === 'string' ? v : null);

// A profile as the native side sends it, or null for anything else.
export function asProfile(value: unknown): UserProfile | null {
  if (!isRecord(value)) return null;
  return {
    email: textOrNull(value.email),
    name: textOrNull(value.name),
    picture: textOrNull(value.picture),
    sub: typeof value.sub === 'string' ? value.sub : '',
  };
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

export function createAuthStore(deps: AuthDeps, persist: PersistDeps): PersistedStore<AuthState> {
  let listening = false;
  const timers = deps.timers ?? realTimers;
  let busyTimer: unknown = null;
  const clearBusyTimer = () => {
    if (busyTimer !== null) timers.clearTimeout(busyTimer);
    busyTimer = null;
  };

  return createPersistedStore<AuthState>(authSpec, (set, get) => {
    const onChanged = (payload: unknown) => {
      const p = isRecord(payload) ? payload : {};
      if (p.authenticated === true) {
        clearBusyTimer();
        const profile = asProfile(p.profile);
        set({
          status: 'authed', user: profile, accessToken: textOrNull(p.accessToken), error: null, busy: false,
          offline: false, lastAuthedAt: deps.now(), cachedUser: profile ?? get().cachedUser, guestMode: false,
        });
        return;
      }
      // Any page can open a "zarn:" link: a failure nobody asked for must not
      // sign the user out while the keyring still holds the session.
      if (get().status === 'authed' && !get().busy) return;
      // The echo of the sign-out that "Switch account" starts with may come
      // after the new sign-in began: it carries no error and ends nothing.
      if (get().busy && textOrNull(p.error) === null) return;
      clearBusyTimer();
      set({ status: 'anon', user: null, accessToken: null, busy: false, error: textOrNull(p.error) });
    };

    const restore = async () => {
      try {
        const answer = await deps.invoke<unknown>('auth_restore');
        if (isRecord(answer) && answer.authenticated === true) {
          const profile = asProfile(answer.profile);
          set({
            status: 'authed', user: profile, accessToken: textOrNull(answer.accessToken), lastAuthedAt: deps.now(),
            cachedUser: profile, offline: false,
          });
        } else {
          set({ status: 'anon' });
        }
      } catch (e) {
        const text = errorText(e);
        if (!text.startsWith('offline:')) {
          set({ status: 'anon', error: text });
          return;
        }
        const { lastAuthedAt, cachedUser } = get();
        if (lastAuthedAt !== null && deps.now() - lastAuthedAt < OFFLINE_GRACE_MS) {
          set({ status: 'authed', user: cachedUser, accessToken: null, offline: true, error: null });
        } else {
          set({ status: 'anon', error: OFFLINE_EXPIRED });
        }
      }
    };

    return {
      status: 'loading',
      user: null,
      accessToken: null,
      error: null,
      busy: false,
      offline: false,
      lastAuthedAt: null,
      cachedUser: null,
      debugBuild: false,
      guestMode: false,
      configured: null,

      async init() {
        deps.invoke<unknown>('is_debug_build').then((v) => set({ debugBuild: v === true }), () => {});
        deps.invoke<unknown>('auth_configured').then((v) => set({ configured: v === true }), () => {});
        if (!listening) {
          listening = true;
          await deps.listen(AUTH_CHANGED, onChanged).catch(() => {});
        }
        await restore();
      },

      async login() {
        // Nothing to wait for: say so at once, without a browser.
        if (get().configured === false) {
          set({ busy: false, error: NOT_CONFIGURED });
          return;
        }
        set({ busy: true, error: null });
        clearBusyTimer();
        try {
          await deps.invoke('auth_login');
        } catch (e) {
          set({ busy: false, error: errorText(e) });
          return;
        }
        // The sign-in ends with "auth:changed"; a browser never heard from
        // again must not keep the card waiting for ever.
        if (!get().busy) return;
        busyTimer = timers.setTimeout(() => {
          busyTimer = null;
          if (get().busy) set({ busy: false });
        }, BUSY_RESET_MS);
      },

      async logout() {
        await deps.invoke('auth_logout').catch(() => {});
        clearBusyTimer();
        set({
          status: 'anon', user: null, accessToken: null, lastAuthedAt: null, cachedUser: null, offline: false,
          guestMode: false, busy: false,
        });
      },

      async switchAccount() {
        await get().logout();
        await get().login();
      },

      continueAsGuest() {
        set({ guestMode: true, error: null });
      },

      devBypass() {
        if (!get().debugBuild) return;
        set({ status: 'authed', user: { sub: 'dev', name: 'Developer', email: null, picture: null }, offline: true });
      },
    };
  }, persist);
}

export type AuthStore = StoreApi<AuthState>;

// What the title bar shows for a user.
export function displayName(user: UserProfile): string {
  return user.name || user.email || 'Account';
}

// "Ada Lovelace" → "AL", "jane.doe@example.com" → "JD", nothing → "?".
export function initialsOf(user: Pick<UserProfile, 'name' | 'email'> | null): string {
  const source = user?.name || user?.email || '?';
  const parts = source.split(/[\s@.]+/).filter((p) => p.length > 0);
  const letters = parts.slice(0, 2).map((p) => [...p][0]!.toUpperCase()).join('');
  return letters || '?';
}
