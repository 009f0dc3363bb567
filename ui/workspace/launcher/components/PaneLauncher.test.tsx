// The launcher against the fake native table: which agents it offers from
// `list_harnesses`, the launch form's picks (folder, override, backend,
// WSL), the blocked backend, dismissal, the program dialog and bookmarks.

import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { renderWithOverlays } from '../../../test-support/testProgram';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { createFakeNative, type FakeNative } from '../../../ipc/fake';
import { memoryStorage } from '../../../base/model/storage';
import { createBookmarkStore } from '../../../bookmarks/model/bookmarks';
import type { HarnessInfo, ProviderSettings } from '../../../base/model/agentClis';
import type { LauncherPick } from '../../model/launcherPick';
import { PaneLauncher, type PaneLauncherInputs } from './PaneLauncher';

const HARNESSES: HarnessInfo[] = [
  { id: 'claude', windows: true, wsl: false, authed: true },
  { id: 'codex', windows: true, wsl: false, authed: false },
  { id: 'grok', windows: false, wsl: true, authed: true },
  { id: 'gemini', windows: true, wsl: false, authed: false },
  { id: 'aider', windows: false, wsl: false, authed: false },
  { id: 'kimi', windows: false, wsl: false, authed: false },
  { id: 'qwen', windows: false, wsl: false, authed: false },
  { id: 'opencode', windows: true, wsl: false, authed: false },
];

let fake: FakeNative;
beforeEach(() => {
  fake = createFakeNative({ list_harnesses: () => HARNESSES });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
});

async function openLauncher(over: Partial<PaneLauncherInputs> = {}) {
  const picks: LauncherPick[] = [];
  let dismissed = 0;
  const settingsOpened: string[] = [];
  const settings = createStore<ProviderSettings>()(() => ({ providerKeys: {}, providerCustomUrl: '' }));
  const bookmarks = createBookmarkStore(() => `b${Math.random()}`, { storage: memoryStorage() });
  await act(async () => {
    renderWithOverlays(
      <PaneLauncher mode="new" anchor={{ left: 300, top: 40, right: 700, bottom: 66 }} distros={[]} bookmarks={bookmarks}
        paneCwd="/home/me/app" defaultDistro="Ubuntu" settings={settings} windowsHost={false}
        openSettings={(section) => settingsOpened.push(section)}
        onPick={(p) => picks.push(p)} onDismiss={() => { dismissed += 1; }} {...over} />,
    );
  });
  return { picks, dismissed: () => dismissed, settingsOpened, settings, bookmarks };
}

const section = (name: string) => screen.queryByRole('region', { name });
const entryLabels = (name: string) =>
  [...(section(name)?.querySelectorAll('.zarn-launcher-entry-label') ?? [])].map((e) => e.textContent);
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const launchButton = () => screen.getByRole('button', { name: 'Launch →' }) as HTMLButtonElement;

describe('the agent lists', () => {
  it('shows found agents by readiness and the installable rest folded away', async () => {
    await openLauncher();
    expect(screen.getByText('+ NEW')).toBeTruthy();
    // Ready: claude (signed in), opencode and gemini (api keys; gemini is
    // deprecated, so last); then codex, found but not signed in; grok runs in WSL.
    expect(entryLabels('AI AGENTS')).toEqual(['✦ Claude Code', '✦ Grok', '✦ OpenCode', '✦ Gemini', '✦ Codex']);
    expect(within(section('AI AGENTS')!).getAllByText(/then launch$/).map((e) => e.textContent)).toEqual([
      'folder + override, then launch', 'WSL · folder + override, then launch', 'folder + override, then launch',
      'folder + override, then launch', 'folder + override, then launch',
    ]);
    // aider is neither found nor installable; kimi and qwen can be installed.
    expect(entryLabels('TO INSTALL')).toEqual([]);
    fireEvent.click(within(section('TO INSTALL')!).getByRole('button', { expanded: false }));
    expect(entryLabels('TO INSTALL')).toEqual(['⤓ Kimi Code', '⤓ Qwen Code']);
    expect(section('WSL')).toBeNull();
  });

  it('lists no agents when list_harnesses fails, and the other sections still work', async () => {
    fake.unhandle('list_harnesses');
    const { picks } = await openLauncher({ mode: 'replace', distros: ['Debian'] });
    expect(screen.getByText('↻ SWAP')).toBeTruthy();
    expect(section('AI AGENTS')).toBeNull();
    click('Debian');
    click('bash');
    click(/^⛓ Task queue/);
    expect(picks).toEqual([
      { type: 'wsl', distro: 'Debian', title: 'Debian' },
      { type: 'windows', shell: 'local', title: 'bash' },
      { type: 'tasks', title: 'tasks' },
    ]);
  });

  it('sends the user to the harness settings for an agent to install', async () => {
    const { dismissed, settingsOpened } = await openLauncher();
    fireEvent.click(within(section('TO INSTALL')!).getByRole('button', { expanded: false }));
    click(/Kimi Code/);
    expect([dismissed(), settingsOpened]).toEqual([1, ['harnesses']]);
  });
});

describe('the launch form', () => {
  it('hands back a host terminal for the agent in the pane\'s folder, with override mode', async () => {
    const { picks } = await openLauncher();
    click(/Claude Code/);
    expect(screen.getByText('✦ LAUNCH CLAUDE CODE')).toBeTruthy();
    expect(screen.getByText(/\(same as current\)/)).toBeTruthy();
    expect(screen.getByText('runs: claude')).toBeTruthy();
    click('⚠ Override mode (bypass permissions)');
    expect(screen.getByText('runs: claude --dangerously-skip-permissions')).toBeTruthy();
    fireEvent.click(launchButton());
    expect(picks).toEqual([
      { type: 'windows', shell: 'local', title: 'Claude Code', agent: 'claude', cwd: '/home/me/app', dangerous: true },
    ]);
  });

  it('keeps Launch off while the chosen backend has no key, and carries its environment once it has one', async () => {
    const { picks, settings } = await openLauncher();
    click(/Claude Code/);
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'zai-glm' } });
    expect(launchButton().disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'No GLM key — add it in Settings → API Keys' })).toBeTruthy();
    act(() => settings.setState({ providerKeys: { 'zai-glm': 'sk-glm' } }));
    expect(screen.getByText('✓ GLM key on file')).toBeTruthy();
    fireEvent.click(launchButton());
    expect(picks[0]).toMatchObject({
      type: 'windows', agent: 'claude', provider: 'zai-glm',
      env: {
        ANTHROPIC_BASE_URL: expect.any(String), ANTHROPIC_AUTH_TOKEN: 'sk-glm', ANTHROPIC_DEFAULT_OPUS_MODEL: 'GLM-4.7',
        ANTHROPIC_DEFAULT_SONNET_MODEL: 'GLM-4.7', ANTHROPIC_DEFAULT_HAIKU_MODEL: 'GLM-4.5-Air',
      },
    });
  });

  it('opens the API key settings from the missing-key button', async () => {
    const { dismissed, settingsOpened } = await openLauncher();
    click(/OpenCode/);
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'deepseek' } });
    click('No DeepSeek key — add it in Settings → API Keys');
    expect([dismissed(), settingsOpened]).toEqual([1, ['apikeys']]);
  });

  it('starts a WSL-only agent in WSL, without a backend choice, and with no folder in the home directory', async () => {
    const { picks } = await openLauncher({ paneCwd: undefined, paneDistro: 'Arch' });
    click(/Grok/);
    expect(screen.getByText('✦ LAUNCH GROK · WSL')).toBeTruthy();
    expect(screen.getByText('home directory')).toBeTruthy();
    fireEvent.click(launchButton());
    expect(picks).toEqual([{ type: 'wsl', distro: 'Arch', title: 'Grok', agent: 'grok', dangerous: false }]);
  });

  it('takes a folder from the dialog, and a cancelled dialog changes nothing', async () => {
    const answers: (string | null)[] = [null, '/srv/other'];
    fake.handle('plugin:dialog|open', () => answers.shift());
    const { picks } = await openLauncher();
    click(/Codex/);
    for (let i = 0; i < 2; i += 1) await act(async () => { click('📁 Folder…'); });
    expect(fake.callsOf('plugin:dialog|open')[0]).toMatchObject({ options: { directory: true, defaultPath: '/home/me/app' } });
    fireEvent.click(launchButton());
    expect(picks[0]).toMatchObject({ cwd: '/srv/other' });
  });

  it('ignores Escape and outside clicks while open; in the lists they dismiss, and Back returns there', async () => {
    const { dismissed } = await openLauncher();
    click(/Codex/);
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.mouseDown(document.body);
    expect(dismissed()).toBe(0);
    click('Back');
    expect(section('AI AGENTS')).toBeTruthy();
    fireEvent.contextMenu(document.body);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(dismissed()).toBe(2);
  });
});

describe('the other entries', () => {
  it('runs a chosen program in its own folder; on Linux the file dialog filters nothing', async () => {
    fake.handle('plugin:dialog|open', () => '/opt/tools/build-all');
    const { picks } = await openLauncher();
    await act(async () => { click(/^▶ Run executable…/); });
    expect(fake.callsOf('plugin:dialog|open')).toEqual([{ options: { multiple: false } }]);
    expect(picks).toEqual([{ type: 'runexe', program: '/opt/tools/build-all', cwd: '/opt/tools', title: 'build-all' }]);
  });

  it('shows bookmarks in closed folders, spawns and deletes them', async () => {
    const { picks, bookmarks } = await openLauncher();
    const work = bookmarks.getState().addFolder('Work');
    act(() => {
      bookmarks.getState().add({ name: 'api', kind: 'wsl', shell: 'bash', cwd: '/srv/api', agent: 'claude', dangerous: true, folderId: work });
      bookmarks.getState().add({ name: 'site', kind: 'windows', shell: '', cwd: 'C:\\site', agent: 'none', dangerous: false });
    });
    fireEvent.click(screen.getByRole('tab', { name: 'BOOKMARKS' }));
    expect(screen.queryByText('api')).toBeNull();
    click(/Work/);
    expect(screen.getByTitle('Dangerous / auto-approve mode')).toBeTruthy();
    click(/^api/);
    click(/^site/);
    expect(picks).toEqual([
      { type: 'wsl', distro: 'Ubuntu', cwd: '/srv/api', title: 'api', agent: 'claude', dangerous: true },
      { type: 'windows', shell: 'local', cwd: 'C:\\site', title: 'site', agent: 'none', dangerous: false },
    ]);
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete bookmark' })[1]!);
    expect(bookmarks.getState().bookmarks.map((b) => b.name)).toEqual(['api']);
  });

  it('says so when there are no bookmarks', async () => {
    await openLauncher();
    fireEvent.click(screen.getByRole('tab', { name: 'BOOKMARKS' }));
    expect(screen.getByText('No bookmarks yet — save one from a pane\'s ★ button.')).toBeTruthy();
  });
});
