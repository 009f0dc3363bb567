// The general settings ("zarnholt-settings", version 2) and the model
// providers' API keys. The keys are secrets: they live in the keyring (the
// desktop's Secret Service, or the kernel keyring where none answers), one
// entry per known provider id, and are held in memory here; the stored text
// never carries them. What is on file comes from reading the keyring back,
// never from what the page holds. Edits of one key are written in order, the
// latest winning, so a slow write can never land after a newer one. Keys found in older stored text are moved into the
// keyring at start and leave the stored text only once the keyring took
// them, so a failed move loses nothing.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps, type PersistSpec, type Persistence, type StoredState } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { repairZarnRecord } from './settingsMigrations';
import type { CommandName } from '../../ipc/commands';
import { errorText } from '../../ipc/core';

export interface ZarnBackend {
  provider: string;
  model: string;
  apiKey: string;
  baseUrl: string;
  mcpEnabled: boolean;
  [member: string]: unknown;
}

// Keyring entries the native side accepts: the provider table's ids and the
// built-in backend's key.
export const PROVIDER_KEY_IDS = ['zai-glm', 'deepseek', 'kimi', 'custom'] as const;
export const ZARN_KEY_ID = 'zarn';
export const KEYRING_IDS: readonly string[] = [...PROVIDER_KEY_IDS, ZARN_KEY_ID];

export interface SettingsData {
  zarn: ZarnBackend;
  showSystemMetrics: boolean;
  needsWelcome: boolean;
  defaultDistro: string;
  telemetryEnabled: boolean;
  confirmImagePaste: boolean;
  providerKeys: Record<string, string>;
  providerCustomUrl: string;
}

// Where the native side keeps the keys; null until it said so.
export type KeyStoreName = 'secret-service' | 'kernel-keyring';

export interface SettingsState extends SettingsData {
  keyStore: KeyStoreName | null;
  // Keyring ids with a key on file, from the last read of the keyring.
  keysOnFile: Record<string, boolean>;
  // Keys read from older stored text that the keyring has not taken yet
  // (keyring id → key); null when there are none.
  legacyKeys: Record<string, string> | null;
  setZarn(partial: Partial<ZarnBackend>): void;
  setShowSystemMetrics(value: boolean): void;
  dismissWelcome(): void;
  showWelcome(): void;
  setDefaultDistro(value: string): void;
  setTelemetryEnabled(value: boolean): void;
  setConfirmImagePaste(value: boolean): void;
  setProviderKey(provider: string, key: string): Promise<boolean>;
  setProviderCustomUrl(value: string): void;
}

export const DEFAULT_ZARN: ZarnBackend = { provider: 'anthropic', model: '', apiKey: '', baseUrl: '', mcpEnabled: true };

export interface SettingsEffects {
  invoke<T>(cmd: CommandName, args?: Record<string, unknown>): Promise<T>;
  notifyError(message: string): void;
  logWarn(message: string): void;
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

function collectLegacyKeys(state: SettingsState): Record<string, string> | null {
  const found: Record<string, string> = {};
  if (isRecord(state.providerKeys)) {
    for (const [id, key] of Object.entries(state.providerKeys)) {
      if (typeof key === 'string' && key !== '' && KEYRING_IDS.includes(id) && id !== ZARN_KEY_ID) found[id] = key;
    }
  }
  if (typeof state.zarn.apiKey === 'string' && state.zarn.apiKey !== '') found[ZARN_KEY_ID] = state.zarn.apiKey;
  return Object.keys(found).length > 0 ? found : null;
}

// Load-time repair, every version: the backend record is mended and
// completed, and any key texts found are taken out into `legacyKeys` (they
// stay usable in memory meanwhile).
export function repairSettings(state: SettingsState): SettingsState {
  const zarn = { ...DEFAULT_ZARN, ...(isRecord(state.zarn) ? (repairZarnRecord(state.zarn) as object) : {}) } as ZarnBackend;
  const withZarn = { ...state, zarn };
  const legacyKeys = collectLegacyKeys(withZarn);
  const providerKeys: Record<string, string> = {};
  for (const [id, key] of Object.entries(legacyKeys ?? {})) if (id !== ZARN_KEY_ID) providerKeys[id] = key;
  return { ...withZarn, providerKeys, legacyKeys };
}

// The stored part: every setting except the keys, unless keys from older
// text are still waiting for the keyring (they then stay where they were).
export function partializeSettings(state: SettingsState): StoredState {
  const { apiKey: _apiKey, ...zarnWithoutKey } = state.zarn;
  const pending = state.legacyKeys ?? {};
  const out: StoredState = {
    zarn: pending[ZARN_KEY_ID] ? { ...zarnWithoutKey, apiKey: pending[ZARN_KEY_ID] } : zarnWithoutKey,
    showSystemMetrics: state.showSystemMetrics,
    needsWelcome: state.needsWelcome,
    defaultDistro: state.defaultDistro,
    telemetryEnabled: state.telemetryEnabled,
    confirmImagePaste: state.confirmImagePaste,
    providerCustomUrl: state.providerCustomUrl,
  };
  const pendingProviders = Object.entries(pending).filter(([id]) => id !== ZARN_KEY_ID);
  if (pendingProviders.length > 0) out.providerKeys = Object.fromEntries(pendingProviders);
  return out;
}

export const settingsSpec: PersistSpec<SettingsState> = {
  ...STORE_KEYS.settings,
  migrate: (state) => state,
  partialize: partializeSettings,
  repair: repairSettings,
};

export interface SettingsStore {
  store: StoreApi<SettingsState>;
  persistence: Persistence;
  // Reads the keys from the keyring and moves older stored keys into it.
  loadSecrets(): Promise<void>;
}

interface KeyringAnswer { keys: Record<string, string>; store: KeyStoreName | null }

function readAnswer(answer: unknown): KeyringAnswer {
  const keys: Record<string, string> = {};
  const record = isRecord(answer) ? answer : {};
  const raw = isRecord(record.keys) ? record.keys : {};
  for (const [id, key] of Object.entries(raw)) if (typeof key === 'string' && KEYRING_IDS.includes(id)) keys[id] = key;
  const store = record.store === 'secret-service' || record.store === 'kernel-keyring' ? record.store : null;
  return { keys, store };
}

const onFileOf = (keys: Record<string, string>): Record<string, boolean> =>
  Object.fromEntries(Object.entries(keys).filter(([, key]) => key !== '').map(([id]) => [id, true]));

export function createSettingsStore(effects: SettingsEffects, deps: PersistDeps): SettingsStore {
  const writeKeyNow = async (id: string, key: string): Promise<boolean> => {
    try {
      await effects.invoke('secret_provider_key_set', { provider: id, key });
      return true;
    } catch (e) {
      effects.logWarn(`keyring write of the ${id} key failed: ${String(e)}`);
      // A dismissed unlock prompt lands here too: the user must learn the key was not kept.
      effects.notifyError(`Could not store the API key in the keyring: ${errorText(e)}`);
      return false;
    }
  };
  // One queue per id: a queued value already replaced by a newer edit is
  // skipped ("superseded"), so only the latest reaches the keyring last.
  const queues = new Map<string, Promise<unknown>>();
  const latest = new Map<string, string>();
  const writeKey = (id: string, key: string): Promise<boolean | 'superseded'> => {
    latest.set(id, key);
    const run = (queues.get(id) ?? Promise.resolve()).then(
      (): Promise<boolean | 'superseded'> => (latest.get(id) === key ? writeKeyNow(id, key) : Promise.resolve('superseded')),
    );
    queues.set(id, run);
    return run;
  };
  // What the keyring holds now (and where), for "on file".
  const readKeyring = async (): Promise<KeyringAnswer | null> => {
    try {
      const answer = readAnswer(await effects.invoke<unknown>('secret_provider_keys_get'));
      store.setState({ keysOnFile: onFileOf(answer.keys), keyStore: answer.store });
      return answer;
    } catch (e) {
      effects.logWarn(`reading provider keys from the keyring failed: ${String(e)}`);
      effects.notifyError(`Could not read the API keys from the keyring: ${errorText(e)}`);
      return null;
    }
  };
  const dropLegacy = (set: StoreApi<SettingsState>['setState'], get: () => SettingsState, id: string) => {
    const pending = get().legacyKeys;
    if (!pending || !(id in pending)) return;
    const { [id]: _gone, ...rest } = pending;
    set({ legacyKeys: Object.keys(rest).length > 0 ? rest : null });
  };

  const { store, persistence }: { store: StoreApi<SettingsState>; persistence: Persistence } = createPersistedStore<SettingsState>(settingsSpec, (set, get) => ({
    zarn: { ...DEFAULT_ZARN },
    showSystemMetrics: true,
    needsWelcome: true,
    defaultDistro: '',
    telemetryEnabled: true,
    confirmImagePaste: true,
    providerKeys: {},
    providerCustomUrl: '',
    legacyKeys: null,
    keyStore: null,
    keysOnFile: {},
    setZarn(partial) {
      set((s) => ({ zarn: { ...s.zarn, ...partial } }));
      if (typeof partial.apiKey === 'string') {
        void writeKey(ZARN_KEY_ID, partial.apiKey).then((ok) => {
          if (ok === 'superseded') return;
          if (ok) dropLegacy(set, get, ZARN_KEY_ID);
          void readKeyring();
        });
      }
    },
    setShowSystemMetrics: (showSystemMetrics) => set({ showSystemMetrics }),
    dismissWelcome: () => set({ needsWelcome: false }),
    showWelcome: () => set({ needsWelcome: true }),
    setDefaultDistro: (defaultDistro) => set({ defaultDistro }),
    setTelemetryEnabled: (telemetryEnabled) => set({ telemetryEnabled }),
    setConfirmImagePaste: (confirmImagePaste) => set({ confirmImagePaste }),
    async setProviderKey(provider, key) {
      if (!KEYRING_IDS.includes(provider) || provider === ZARN_KEY_ID) {
        effects.notifyError(`Unknown provider: ${provider}`);
        return false;
      }
      set((s) => ({ providerKeys: withKey(s.providerKeys, provider, key) }));
      const ok = await writeKey(provider, key);
      // A newer edit of this key is on its way; its outcome is the one that counts.
      if (ok === 'superseded') return true;
      if (ok) dropLegacy(set, get, provider);
      const onFile = await readKeyring();
      if (ok) return true;
      // The keyring did not take it: show what is really on file, unless the
      // user typed on meanwhile.
      if (get().providerKeys[provider] === key) {
        set((s) => ({ providerKeys: withKey(s.providerKeys, provider, onFile?.keys[provider] ?? '') }));
      }
      return false;
    },
    setProviderCustomUrl: (providerCustomUrl) => set({ providerCustomUrl }),
  }), deps);

  async function loadSecrets(): Promise<void> {
    const editsBefore = new Map(latest);
    const onFile = (await readKeyring())?.keys ?? {};
    const pending = store.getState().legacyKeys ?? {};
    const merged: Record<string, string> = { ...onFile, ...pending };
    // A key typed while the keyring was being read keeps what was typed: the
    // answer may hold an older value, and taking it would drop keystrokes.
    const now = store.getState();
    for (const [id, key] of latest) {
      if (editsBefore.get(id) === key && editsBefore.has(id)) continue;
      const typed = id === ZARN_KEY_ID ? now.zarn.apiKey : now.providerKeys[id] ?? '';
      if (typed === '') delete merged[id];
      else merged[id] = typed;
    }
    store.setState((s) => ({
      providerKeys: Object.fromEntries(Object.entries(merged).filter(([id]) => id !== ZARN_KEY_ID)),
      zarn: { ...s.zarn, apiKey: merged[ZARN_KEY_ID] ?? '' },
    }));
    let moved = false;
    for (const [id, key] of Object.entries(pending)) {
      if ((await writeKey(id, key)) === true) {
        dropLegacy(store.setState, store.getState, id);
        moved = true;
      }
    }
    if (moved) await readKeyring();
  }

  return { store, persistence, loadSecrets };
}

function withKey(keys: Record<string, string>, id: string, key: string): Record<string, string> {
  const next = { ...keys };
  if (key === '') delete next[id];
  else next[id] = key;
  return next;
}

// The WSL distribution new WSL panes use.
export function defaultDistribution(settings: Pick<SettingsData, 'defaultDistro'>, distros: readonly string[]): string {
  return settings.defaultDistro || distros[0] || 'Ubuntu';
}

// Sends one usage event when usage statistics are on; failures are ignored.
export function sendUsageEvent(
  settings: Pick<SettingsData, 'telemetryEnabled'>,
  invoke: SettingsEffects['invoke'],
  name: string,
  params?: Record<string, unknown>,
): void {
  if (!settings.telemetryEnabled) return;
  invoke('track_event', params === undefined ? { name } : { name, params }).catch(() => {});
}
