// The settings screen against the fake native table and fresh stores: which
// section it shows, closing it, recording shortcuts, the harness states and
// installs, the API keys as read back from the keyring, and the about
// section's actions.

import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { renderWithOverlays } from '../../test-support/testProgram';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeHandler, type FakeNative } from '../../ipc/fake';
import { invoke } from '../../ipc';
import { memoryStorage } from '../../base/model/storage';
import { createSettingsStore } from '../model/settingsStore';
import { createToastStore, type ToastStore } from '../../base/model/toasts';
import { type SettingsSection } from '../../base/model/settingsRequest';
import { createFlagStore } from '../../base/model/uiFlags';
import { createThemeStore } from '../../theme/model/themeStore';
import { createShortcutStore } from '../../theme/model/shortcuts';
import { createZoomStore } from '../../chrome/model/zoomStore';
import { CustomThemeEditor } from '../../theme/components/CustomThemeEditor';
import { SettingsScreen, type SettingsStores } from './SettingsScreen';

let fake: FakeNative;
let keyring: Record<string, string>;
let toasts: ToastStore;

function stores(): SettingsStores & { loadSecrets(): Promise<void> } {
  const deps = { storage: memoryStorage() };
  const settings = createSettingsStore({ invoke, notifyError: () => {}, logWarn: () => {} }, deps);
  return {
    settings: settings.store, loadSecrets: settings.loadSecrets,
    theme: createThemeStore(deps), shortcuts: createShortcutStore(deps), zoom: createZoomStore(() => {}, deps), flags: createFlagStore(),
    toasts,
  };
}

function open(request: SettingsSection | null, handlers: Record<string, FakeHandler> = {}) {
  fake = createFakeNative({
    'plugin:app|version': () => '1.1.1',
    'secret_provider_keys_get': () => ({ keys: { ...keyring }, store: 'secret-service' }),
    'secret_provider_key_set': ({ provider, key }) => {
      if (key === '') delete keyring[provider as string];
      else keyring[provider as string] = key as string;
      return { store: 'secret-service' };
    },
    'list_harnesses': () => [],
    'wsl_list': () => [],
    ...handlers,
  });
  const s = stores();
  const onClose = vi.fn();
  const onSignIn = vi.fn();
  const view = renderWithOverlays(<SettingsScreen request={request} stores={s} onClose={onClose} onSignIn={onSignIn} themeEditor={CustomThemeEditor} />);
  const reopen = (next: SettingsSection | null) =>
    view.rerender(<SettingsScreen request={next} stores={s} onClose={onClose} onSignIn={onSignIn} themeEditor={CustomThemeEditor} />);
  return { s, onClose, onSignIn, reopen };
}

const heading = () => screen.getByRole('heading').textContent;
const toastTexts = () => toasts.getState().toasts.map((t: { kind: string; message: string }) => [t.kind, t.message]);

beforeEach(() => {
  keyring = {};
  toasts = createToastStore();
});
afterEach(() => {
  cleanup();
  fake.uninstall();
});

describe('frame', () => {
  it('opens at the requested section, follows a new request and switches by the list', async () => {
    const { reopen } = open('apikeys');
    expect(heading()).toBe('API KEYS');
    reopen('harnesses');
    expect(heading()).toBe('HARNESSES');
    fireEvent.click(screen.getByRole('button', { name: 'System' }));
    expect(heading()).toBe('SYSTEM');
    reopen(null);
    expect(heading()).toBe('APPEARANCE');
    expect(await screen.findByText('v1.1.1')).toBeTruthy();
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['the close button', () => fireEvent.click(screen.getByTitle('Close (Esc)'))],
    ['a press on the backdrop', () => fireEvent.mouseDown(document.querySelector('.zarn-settings-backdrop')!)],
  ])('closes on %s', (_how, act) => {
    const { onClose } = open(null);
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();
    act();
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('appearance', () => {
  it('selects a theme card and a single-hue theme, and changes the text size', () => {
    const { s } = open('appearance');
    fireEvent.click(screen.getByRole('button', { name: 'Theme Dracula' }));
    expect(s.theme.getState().themeId).toBe('dracula');
    const mono = screen.getByRole('combobox', { name: 'Single-hue themes' }) as HTMLSelectElement;
    const firstMono = mono.options[1]!.value;
    fireEvent.change(mono, { target: { value: firstMono } });
    expect(s.theme.getState().themeId).toBe(firstMono);
    fireEvent.click(screen.getByTitle('Larger (Ctrl +)'));
    expect(screen.getByText('110%')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Reset to 100% (Ctrl 0)'));
    expect(s.zoom.getState().zoom).toBe(1);
  });

  it('opens the custom theme editor on a new theme from the dashed card; cancelling drops it', () => {
    const { s } = open('appearance');
    fireEvent.click(screen.getByRole('button', { name: /Custom theme/ }));
    expect(screen.getByRole('dialog', { name: 'Custom theme' })).toBeTruthy();
    expect(s.theme.getState().customThemes).toHaveLength(1);
    const made = s.theme.getState().customThemes[0]!;
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Custom theme' })).getByTitle('Close'));
    expect(s.theme.getState().customThemes).toHaveLength(0);  // a new theme cancelled is gone
    expect(made.id).toMatch(/^custom-/);
  });
});

describe('shortcuts', () => {
  const combo = (label: string) => screen.getByRole('button', { name: `Shortcut for ${label}` });

  it('records a combination: modifiers alone keep recording, no other handler sees the keys', () => {
    const { s, onClose } = open('shortcuts');
    const elsewhere = vi.fn();
    document.body.addEventListener('keydown', elsewhere);
    fireEvent.click(combo('Save file'));
    expect(combo('Save file').textContent).toBe('Press keys…');
    expect(s.flags.getState().recordingShortcut).toBe(true);
    fireEvent.keyDown(document.body, { key: 'Shift', shiftKey: true });
    expect(combo('Save file').textContent).toBe('Press keys…');
    fireEvent.keyDown(document.body, { key: 'K', ctrlKey: true, shiftKey: true });
    expect(s.shortcuts.getState().overrides['editor.save']).toEqual({ ctrl: true, shift: true, key: 'k' });
    expect(combo('Save file').textContent).toBe('Ctrl+Shift+K');
    expect(s.flags.getState().recordingShortcut).toBe(false);
    expect(elsewhere).not.toHaveBeenCalled();
    document.body.removeEventListener('keydown', elsewhere);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Reset Save file' }));
    expect(s.shortcuts.getState().overrides).toEqual({});
  });

  it('Escape and a second click cancel without closing the settings', () => {
    const { s, onClose } = open('shortcuts');
    fireEvent.click(combo('Zoom in'));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(combo('Zoom in').textContent).toBe('Ctrl+=');
    fireEvent.click(combo('Zoom in'));
    fireEvent.click(combo('Zoom in'));
    fireEvent.keyDown(window, { key: 'x' });
    expect(s.shortcuts.getState().overrides).toEqual({});
    expect(onClose).not.toHaveBeenCalled();
  });

  it('shows conflicts, and "Reset all" clears every override', () => {
    const { s } = open('shortcuts');
    const resetAll = screen.getByRole('button', { name: 'Reset all' }) as HTMLButtonElement;
    expect(resetAll.disabled).toBe(true);
    act(() => s.shortcuts.getState().setBinding('zoom.in', { ctrl: true, key: 'k' }));
    const row = (id: string) => document.querySelector(`[data-action="${id}"]`)!;
    expect(row('zoom.in').textContent).toContain('⚠ conflicts with Toggle command palette');
    expect(row('palette.toggle').textContent).toContain('⚠ conflicts with Zoom in');
    expect(resetAll.disabled).toBe(false);
    fireEvent.click(resetAll);
    expect(s.shortcuts.getState().overrides).toEqual({});
    expect(row('zoom.in').textContent).not.toContain('conflicts');
  });
});

describe('harnesses', () => {
  const listed = [
    { id: 'claude', windows: true, wsl: false, authed: true },
    { id: 'codex', windows: true, wsl: false, authed: false },
    { id: 'kimi', windows: false, wsl: false, authed: false },
  ];

  it('scans, groups, and folds the agents still to install', async () => {
    open('harnesses', { list_harnesses: () => listed });
    expect(screen.getByText('Scanning…')).toBeTruthy();
    expect(await screen.findByText('✓ SIGNED IN')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'SIGN IN' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'INSTALL' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /AVAILABLE TO INSTALL/ }));
    expect(screen.getByRole('button', { name: 'INSTALL' }).getAttribute('title')).toBe('Install via npm (@moonshot-ai/kimi-code)');
  });

  it.each([
    ['a failed listing', () => Promise.reject('boom')],
    ['nothing found', () => []],
  ])('says so after %s', async (_why, handler) => {
    open('harnesses', { list_harnesses: handler });
    expect(await screen.findByText('No agent CLIs detected on this machine.')).toBeTruthy();
  });

  it('installs, reports the result and lists again; a failure shows its text', async () => {
    let installed = false;
    let release: (v: unknown) => void = () => {};
    open('harnesses', {
      list_harnesses: () => listed.map((h) => (h.id === 'kimi' && installed ? { ...h, windows: true } : h)),
      install_harness: ({ id }) => new Promise((resolve) => { release = resolve; }).then(() => {
        installed = true;
        return `Installed ${id === 'kimi' ? '@moonshot-ai/kimi-code' : id}.`;
      }),
    });
    fireEvent.click(await screen.findByRole('button', { name: /AVAILABLE TO INSTALL/ }));
    fireEvent.click(screen.getByRole('button', { name: 'INSTALL' }));
    const busy = await screen.findByRole('button', { name: 'INSTALLING…' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    release(null);
    await waitFor(() => expect(toastTexts()).toEqual([['success', 'Installed @moonshot-ai/kimi-code.']]));
    await waitFor(() => expect(screen.getAllByRole('button', { name: 'SIGN IN' })).toHaveLength(2));
    expect(fake.callsOf('install_harness')).toEqual([{ id: 'kimi' }]);
  });

  it('an install failure becomes an error notification', async () => {
    open('harnesses', {
      list_harnesses: () => listed,
      install_harness: () => Promise.reject('npm install failed: EACCES'),
    });
    fireEvent.click(await screen.findByRole('button', { name: /AVAILABLE TO INSTALL/ }));
    fireEvent.click(screen.getByRole('button', { name: 'INSTALL' }));
    await waitFor(() => expect(toastTexts()).toEqual([['error', 'npm install failed: EACCES']]));
    expect((screen.getByRole('button', { name: 'INSTALL' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('sign-in hands the agent to the caller and closes', async () => {
    const { onSignIn, onClose } = open('harnesses', { list_harnesses: () => listed });
    fireEvent.click(await screen.findByRole('button', { name: 'RE-SIGN IN' }));
    expect(onSignIn).toHaveBeenCalledWith('claude', 'Claude Code');
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('API keys', () => {
  it('stores each edit, shows "on file" from the keyring, and clearing takes it away', async () => {
    keyring = { kimi: 'km-1' };
    const { s } = open('apikeys');
    await act(() => s.loadSecrets());
    expect(document.querySelector('[data-provider="kimi"]')!.textContent).toContain('✓ ON FILE');
    const card = (id: string) => within(document.querySelector(`[data-provider="${id}"]`) as HTMLElement);
    const input = card('deepseek').getByLabelText('DeepSeek API key') as HTMLInputElement;
    expect(input.type).toBe('password');
    expect(input.placeholder).toBe('DeepSeek API key…');
    fireEvent.change(input, { target: { value: 'sk-typed' } });
    await waitFor(() => expect(card('deepseek').queryByText('✓ ON FILE')).toBeTruthy());
    expect(keyring.deepseek).toBe('sk-typed');
    fireEvent.click(card('deepseek').getByTitle('Show key'));
    expect(input.type).toBe('text');
    fireEvent.click(card('deepseek').getByTitle('Clear key'));
    await waitFor(() => expect(card('deepseek').queryByText('✓ ON FILE')).toBeNull());
    expect((card('deepseek').getByTitle('Clear key') as HTMLButtonElement).disabled).toBe(true);
    expect(keyring).toEqual({ kimi: 'km-1' });
    expect((card('custom').getByLabelText('Custom endpoint… endpoint URL') as HTMLInputElement).placeholder)
      .toBe('https://…/anthropic  (endpoint URL)');
    expect(screen.queryByRole('note')).toBeNull();
  });

  it('says that keys in the kernel keyring will not survive a reboot', async () => {
    const { s } = open('apikeys', { secret_provider_keys_get: () => ({ keys: {}, store: 'kernel-keyring' }) });
    expect(screen.queryByRole('note')).toBeNull();
    await act(() => s.loadSecrets());
    expect(screen.getByRole('note').textContent).toContain('will not survive a reboot');
  });
});

describe('system and about', () => {
  it('keeps a stored distro that is gone, and flips the switches', async () => {
    const { s } = open('system', { wsl_list: () => ['Ubuntu'] });
    act(() => s.settings.getState().setDefaultDistro('Arch'));
    // The distro list arrives after the first paint: wait for it before reading the choices.
    expect(await screen.findByRole('option', { name: 'Auto · first detected (Ubuntu)' })).toBeTruthy();
    expect(screen.getByRole('option', { name: 'Arch (not detected)' })).toBeTruthy();
    expect((screen.getByRole('combobox', { name: 'Default WSL distro' }) as HTMLSelectElement).value).toBe('Arch');
    fireEvent.click(screen.getByRole('switch', { name: 'Share anonymous usage stats' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Show CPU / GPU / RAM metrics' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Confirm image pastes with a preview' }));
    const { telemetryEnabled, showSystemMetrics, confirmImagePaste } = s.settings.getState();
    expect([telemetryEnabled, showSystemMetrics, confirmImagePaste]).toEqual([false, false, false]);
  });

  it('copies the diagnostics, or says why not; shows the welcome again', async () => {
    let diag: FakeHandler = () => 'Zarn 1.1.1 diagnostics';
    const { s, onClose } = open('about', { copy_diagnostics: (a, r) => diag(a, r), clipboard_write_text: () => null });
    fireEvent.click(screen.getByRole('button', { name: 'Copy diagnostics' }));
    await waitFor(() => expect(toastTexts()).toEqual([['success', 'Diagnostics copied to clipboard']]));
    expect(fake.callsOf('clipboard_write_text')).toEqual([{ text: 'Zarn 1.1.1 diagnostics' }]);
    diag = () => Promise.reject('no clipboard');
    fireEvent.click(screen.getByRole('button', { name: 'Copy diagnostics' }));
    await waitFor(() => expect(toastTexts()[1]).toEqual(['error', "Couldn't copy diagnostics: no clipboard"]));
    act(() => s.settings.getState().dismissWelcome());
    fireEvent.click(screen.getByRole('button', { name: 'Show welcome again' }));
    expect(s.settings.getState().needsWelcome).toBe(true);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('checks for updates: none, a failure, then an offer that downloads, installs and restarts', async () => {
    let check: FakeHandler = () => null;
    let progress = 0;
    open('about', {
      'plugin:updater|check': (a, r) => check(a, r),
      'plugin:updater|download_and_install': ({ rid, onEvent }) => {
        expect(rid).toBe(7);
        progress = Number(String(onEvent).split(':')[1]);
        return new Promise(() => {});
      },
      'plugin:process|restart': () => new Promise(() => {}),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    expect(await screen.findByText("You're on the latest version.")).toBeTruthy();

    check = () => Promise.reject('updates are not configured in this build');
    fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    expect((await screen.findByRole('alert')).textContent).toBe('updates are not configured in this build');
    expect(screen.queryByText("You're on the latest version.")).toBeNull();

    let answer!: (record: unknown) => void;
    check = () => new Promise((resolve) => { answer = resolve; });
    fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    const checking = screen.getByRole('button', { name: 'Checking…' }) as HTMLButtonElement;
    expect(checking.disabled).toBe(true);
    answer({ version: '1.2.0', currentVersion: '1.1.1', date: null, body: '', rawJson: {}, rid: 7 });
    expect(await screen.findByText('Zarn 1.2.0 is available')).toBeTruthy();
    expect(screen.getByText('(you have 1.1.1)')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Check for updates' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Update & restart' }));
    await waitFor(() => expect(progress).toBeGreaterThan(0));
    expect(screen.getByRole('status').textContent).toBe('Downloading… 0%');
    act(() => {
      fake.send(progress, { event: 'Started', data: { contentLength: 3_000_000 } });
      fake.send(progress, { event: 'Progress', data: { chunkLength: 1_000_000 } });
    });
    expect(screen.getByRole('status').textContent).toBe('Downloading… 33%');
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('33');
    act(() => void fake.send(progress, { event: 'Finished' }));
    expect(screen.getByRole('status').textContent).toBe('Installing — Zarn will restart…');
    expect(fake.callsOf('plugin:process|restart')).toHaveLength(0);
  });

  it('a failed download shows its text and offers the check again', async () => {
    open('about', {
      'plugin:updater|check': () => ({ version: '1.2.0', currentVersion: '1.1.1', date: null, body: '', rawJson: {}, rid: 1 }),
      'plugin:updater|download_and_install': () => Promise.reject('update signature does not match the configured key'),
      'plugin:process|restart': () => new Promise(() => {}),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Update & restart' }));
    expect((await screen.findByRole('alert')).textContent).toBe('update signature does not match the configured key');
    expect(screen.getByRole('button', { name: 'Check for updates' })).toBeTruthy();
    expect(fake.callsOf('plugin:process|restart')).toHaveLength(0);
  });

  it('opens links through the desktop, else in a new context without opener', async () => {
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    open('about', { open_external: () => Promise.reject('no opener') });
    fireEvent.click(screen.getByRole('button', { name: 'Join our Discord ↗' }));
    await waitFor(() => expect(opened).toHaveBeenCalledWith(expect.stringMatching(/^https:\/\//), '_blank', 'noopener'));
    expect(fake.callsOf('open_external')).toHaveLength(1);
    opened.mockRestore();
  });
});

describe('laid out once before its first opening', () => {
  it('asks nothing of the native side, needs no overlay and leaves nothing in the page', async () => {
    fake = createFakeNative({});
    const { layOutSettingsOnce } = await import('./layOutOnce');
    const before = document.body.innerHTML;
    layOutSettingsOnce(stores());
    expect(fake.calls).toEqual([]);
    expect(document.body.innerHTML).toBe(before);
  });
});
