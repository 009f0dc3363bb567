// Provider keys: read from the keyring at start, written there on each edit,
// moved out of older stored text only after the keyring took them, and never
// found in any stored text.

import { describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { createSettingsStore, defaultDistribution, sendUsageEvent } from './settingsStore';

function native(initial: Record<string, string> = {}, failSet = false, store = 'secret-service') {
  const keyring = { ...initial };
  const calls: [string, unknown][] = [];
  const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    calls.push([cmd, args]);
    if (cmd === 'secret_provider_keys_get') return { keys: { ...keyring }, store };
    if (cmd === 'secret_provider_key_set') {
      if (failSet) throw 'keyring unavailable';
      const { provider, key } = args as { provider: string; key: string };
      if (key === '') delete keyring[provider];
      else keyring[provider] = key;
      return { store };
    }
    throw `Command ${cmd} not found`;
  });
  return { keyring, calls, invoke };
}

const allText = (storage: ReturnType<typeof memoryStorage>) => Object.values(storage.dump()).join('\n');

describe('provider keys', () => {
  it('reads the keys on file and writes each edit to the keyring, never to storage', async () => {
    const storage = memoryStorage();
    const n = native({ deepseek: 'ds-1' });
    const notifyError = vi.fn();
    const s = createSettingsStore({ invoke: n.invoke as never, notifyError, logWarn: () => {} }, { storage });
    await s.loadSecrets();
    expect(s.store.getState().providerKeys).toEqual({ deepseek: 'ds-1' });
    await s.store.getState().setProviderKey('kimi', 'km-SECRET');
    await s.store.getState().setProviderKey('deepseek', '');
    expect(n.keyring).toEqual({ kimi: 'km-SECRET' });
    expect(s.store.getState().providerKeys).toEqual({ kimi: 'km-SECRET' });
    s.store.getState().setDefaultDistro('Debian');
    expect(allText(storage)).not.toContain('km-SECRET');
    expect(allText(storage)).toContain('Debian');
    expect(await s.store.getState().setProviderKey('openai', 'x')).toBe(false);
    expect(notifyError).toHaveBeenCalledWith('Unknown provider: openai');
  });

  it.each([
    // [what, keyring write fails, keys left in the stored text]
    ['moved when the keyring takes them', false, false],
    ['kept in the stored text when the keyring refuses', true, true],
  ])('older stored keys are %s', async (_what, failSet, kept) => {
    const storage = memoryStorage({
      'zarnholt-settings': JSON.stringify({ state: { providerKeys: { 'zai-glm': 'glm-OLD' }, zarn: { provider: 'anthropic', apiKey: 'zk-OLD' } }, version: 2 }),
    });
    const n = native({}, failSet);
    const s = createSettingsStore({ invoke: n.invoke as never, notifyError: () => {}, logWarn: () => {} }, { storage });
    expect(s.store.getState().providerKeys).toEqual({ 'zai-glm': 'glm-OLD' });
    await s.loadSecrets();
    const text = allText(storage);
    expect(text.includes('glm-OLD')).toBe(kept);
    expect(text.includes('zk-OLD')).toBe(kept);
    expect(s.store.getState().providerKeys['zai-glm']).toBe('glm-OLD');
    if (!kept) expect(n.keyring).toEqual({ 'zai-glm': 'glm-OLD', zarn: 'zk-OLD' });
  });

  it('keeps the keys typed while the keyring is read at start', async () => {
    const n = native({ deepseek: 'sk-6' });
    let answer: (() => void) | undefined;
    let held = false;
    // Only the first read (the one at start) is held back.
    const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
      if (cmd !== 'secret_provider_keys_get' || held) return n.invoke(cmd, args);
      held = true;
      const keys = { ...n.keyring };
      await new Promise<void>((resolve) => { answer = resolve; });
      return { keys, store: 'secret-service' };
    });
    const s = createSettingsStore({ invoke: invoke as never, notifyError: () => {}, logWarn: () => {} }, { storage: memoryStorage() });
    const loading = s.loadSecrets();
    const typing = s.store.getState().setProviderKey('deepseek', 'sk-66');
    await vi.waitFor(() => expect(answer).toBeDefined());
    answer!();
    await loading;
    await typing;
    expect(s.store.getState().providerKeys).toEqual({ deepseek: 'sk-66' });
    expect(n.keyring).toEqual({ deepseek: 'sk-66' });
  });

  it.each([
    ['secret-service'], ['kernel-keyring'],
  ])('"on file" and the store (%s) come from reading the keyring back', async (where) => {
    const n = native({ kimi: 'k' }, false, where);
    const s = createSettingsStore({ invoke: n.invoke as never, notifyError: () => {}, logWarn: () => {} }, { storage: memoryStorage() });
    await s.loadSecrets();
    expect([s.store.getState().keysOnFile, s.store.getState().keyStore]).toEqual([{ kimi: true }, where]);
    // Someone else emptied the keyring: the page's copy does not count.
    delete n.keyring.kimi;
    await s.store.getState().setProviderKey('deepseek', 'd');
    expect(s.store.getState().keysOnFile).toEqual({ deepseek: true });
    expect(s.store.getState().providerKeys).toEqual({ kimi: 'k', deepseek: 'd' });
  });

  it('edits typed faster than the keyring answers land in order, the latest last', async () => {
    const n = native();
    // Each write answers later than the one after it would.
    let delay = 30;
    const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
      if (cmd === 'secret_provider_key_set') await new Promise((r) => setTimeout(r, (delay -= 10)));
      return n.invoke(cmd, args);
    });
    const s = createSettingsStore({ invoke: invoke as never, notifyError: () => {}, logWarn: () => {} }, { storage: memoryStorage() });
    const typed = ['s', 'sk', 'sk-', 'sk-9'].map((k) => s.store.getState().setProviderKey('custom', k));
    expect(await Promise.all(typed)).toEqual([true, true, true, true]);
    expect(n.keyring).toEqual({ custom: 'sk-9' });
    const written = n.calls.filter(([c]) => c === 'secret_provider_key_set').map(([, a]) => (a as { key: string }).key);
    expect(written.at(-1)).toBe('sk-9');
    expect(s.store.getState().keysOnFile).toEqual({ custom: true });
  });

  it('a refused edit is shown as not on file', async () => {
    const n = native({}, true);
    const notifyError = vi.fn();
    const s = createSettingsStore({ invoke: n.invoke as never, notifyError, logWarn: () => {} }, { storage: memoryStorage() });
    expect(await s.store.getState().setProviderKey('custom', 'c-1')).toBe(false);
    expect(s.store.getState().providerKeys).toEqual({});
    expect(s.store.getState().keysOnFile).toEqual({});
    expect(notifyError).toHaveBeenCalledOnce();
  });

  const LOCKED = 'keyring locked: the unlock prompt was dismissed or not answered';
  it.each([
    // [what the user did, the keyring command that refuses, the notice shown]
    ['edits a provider key', 'secret_provider_key_set', `Could not store the API key in the keyring: ${LOCKED}`,
      (s: ReturnType<typeof createSettingsStore>) => s.store.getState().setProviderKey('custom', 'c-1')],
    ['edits the backend key', 'secret_provider_key_set', `Could not store the API key in the keyring: ${LOCKED}`,
      async (s: ReturnType<typeof createSettingsStore>) => { s.store.getState().setZarn({ apiKey: 'zk-1' }); await new Promise((r) => setTimeout(r, 0)); }],
    ['opens the program', 'secret_provider_keys_get', `Could not read the API keys from the keyring: ${LOCKED}`,
      (s: ReturnType<typeof createSettingsStore>) => s.loadSecrets()],
  ])('a dismissed unlock prompt when the user %s is shown with the keyring\'s text and logged', async (_what, refusing, notice, act) => {
    const n = native();
    const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
      if (cmd === refusing) throw LOCKED;
      return n.invoke(cmd, args);
    });
    const notifyError = vi.fn();
    const logWarn = vi.fn();
    const s = createSettingsStore({ invoke: invoke as never, notifyError, logWarn }, { storage: memoryStorage() });
    await act(s);
    expect(notifyError.mock.calls).toEqual([[notice]]);
    expect(logWarn.mock.calls.flat().join('\n')).toContain(LOCKED);
  });

  it('without the keyring commands the interface carries on with no keys', async () => {
    const invoke = vi.fn(async (cmd: string) => { throw `Command ${cmd} not found`; });
    const logWarn = vi.fn();
    const s = createSettingsStore({ invoke: invoke as never, notifyError: () => {}, logWarn }, { storage: memoryStorage() });
    await s.loadSecrets();
    expect(s.store.getState().providerKeys).toEqual({});
    expect(logWarn).toHaveBeenCalled();
  });
});

describe('helpers', () => {
  it.each([
    // [defaultDistro, listed, result]
    ['Debian', ['Ubuntu'], 'Debian'], ['', ['Arch', 'Ubuntu'], 'Arch'], ['', [], 'Ubuntu'],
  ])('default distribution of %j with %j is %s', (defaultDistro, list, expected) => {
    expect(defaultDistribution({ defaultDistro }, list)).toBe(expected);
  });

  it.each([[true, 1], [false, 0]])('usage events with statistics %s: %i calls', (telemetryEnabled, count) => {
    const invoke = vi.fn(async () => { throw 'offline'; });
    sendUsageEvent({ telemetryEnabled }, invoke as never, 'app_launch');
    expect(invoke).toHaveBeenCalledTimes(count);
    if (count) expect(invoke).toHaveBeenCalledWith('track_event', { name: 'app_launch' });
  });
});
