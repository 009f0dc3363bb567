import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { createBookmarkStore } from '../../bookmarks/model/bookmarks';
import { createLibraryStore } from '../../library/model/library';
import { memoryStorage } from '../../base/model/storage';
import type { ProviderSettings } from '../../base/model/agentClis';
import { createWorkspaceStore } from '../../workspace/model/workspaceStore';
import { createWizardPresetStore } from '../model/wizardPresets';
import type { WizardEnv } from './wizardEnv';
import { WorkspaceWizard } from './WorkspaceWizard';

afterEach(cleanup);

function setup(harnesses: unknown = [], answers: (string | null)[] = []) {
  let n = 0;
  const newId = () => `id${++n}`;
  const workspaces = createWorkspaceStore({ newId, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {} });
  const env: WizardEnv = {
    workspaces,
    bookmarks: createBookmarkStore(newId, { storage: memoryStorage() }),
    library: createLibraryStore({ newId, now: () => 0 }, { storage: memoryStorage() }),
    presets: createWizardPresetStore({ newId, now: () => 0 }, { storage: memoryStorage() }),
    settings: createStore<ProviderSettings>()(() => ({ providerKeys: {}, providerCustomUrl: '' })),
    listHarnesses: vi.fn(() => Promise.resolve(harnesses)),
    pickFolder: vi.fn(() => Promise.resolve('/picked')),
    prompt: vi.fn(() => answers.shift() ?? null),
    openSettings: vi.fn(),
    launch: { write: vi.fn(() => Promise.resolve()), after: () => {}, notTyped: vi.fn() },
  };
  const wsId = workspaces.getState().workspaces[0]!.id;
  render(<WorkspaceWizard workspaceId={wsId} distros={[]} env={env} />);
  const active = () => workspaces.getState().activeWorkspace();
  return { env, workspaces, wsId, active };
}

const ready = (id: string) => ({ id, windows: true, wsl: false, authed: true });

describe('start screen', () => {
  it.each([
    { quick: '▸ bash', want: { kind: 'terminal', shell: 'local', shellLabel: 'bash', title: 'bash' } },
    { quick: '◉ Web', want: { kind: 'web', title: 'web' } },
    { quick: '⌨ Code', want: { kind: 'code', title: 'code' } },
    { quick: '✦ Console', want: { kind: 'console', title: 'console' } },
    { quick: '⛓ Tasks', want: { kind: 'tasks', title: 'tasks' } },
  ])('"$quick" opens its pane in this workspace', ({ quick, want }) => {
    const t = setup();
    t.workspaces.getState().createWorkspace('other');
    fireEvent.click(screen.getByText(quick));
    expect(t.workspaces.getState().activeWorkspaceId).toBe(t.wsId);
    expect(Object.values(t.active().blocks)).toEqual([expect.objectContaining(want)]);
  });

  it('shows the empty texts and opens the library from "▦ Library"', () => {
    const t = setup();
    expect(screen.getByText('Recent setups appear here after your first workspace.')).toBeTruthy();
    expect(screen.getByText('No bookmarks yet — ⭐ a pane location to add one.')).toBeTruthy();
    fireEvent.click(screen.getByText('▦ Library'));
    expect(t.env.library.getState().libraryOpen).toBe(true);
  });

  it('opens a bookmark as one terminal pane in its folder', () => {
    const t = setup();
    act(() => void t.env.bookmarks.getState().add({ name: 'api', kind: 'windows', shell: 'bash', cwd: '/src/api', agent: 'claude', dangerous: true }));
    fireEvent.click(screen.getByTitle('Open api (/src/api)'));
    expect(Object.values(t.active().blocks)).toEqual([expect.objectContaining({
      kind: 'terminal', shell: 'bash', shellLabel: 'bash', cwd: '/src/api', title: 'api', agent: 'claude', dangerous: true,
    })]);
  });
});

describe('layout and agents', () => {
  it('takes a folder from the dialog, launches plain shells, and remembers the setup', async () => {
    const t = setup();
    fireEvent.click(screen.getByText('New workspace →'));
    fireEvent.click(screen.getByText('📁 Browse…'));
    await act(async () => {});
    expect((screen.getByLabelText('Working folder') as HTMLInputElement).value).toBe('/picked');
    fireEvent.click(screen.getByTitle('6 terminals · 2×3 grid'));
    expect(screen.getByText('6 terminals · 2×3 grid')).toBeTruthy();
    fireEvent.click(screen.getByText('Open without AI'));
    expect(Object.values(t.active().blocks).map((b) => [b.title, b.cwd])).toEqual(Array(6).fill(['bash', '/picked']));
    expect(t.env.presets.getState().recents[0]).toMatchObject({ folder: '/picked', n: 6, agentSummary: 'shells only' });
  });

  it('counts what the agents fill and launches them', async () => {
    const t = setup([ready('claude'), ready('codex')]);
    fireEvent.click(screen.getByText('New workspace →'));
    fireEvent.click(screen.getByTitle('4 terminals · 2×2 grid'));
    fireEvent.click(screen.getByText('Next: Add AI agents →'));
    await act(async () => {});
    expect(t.env.listHarnesses).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Pick at least one agent')).toBeTruthy();
    fireEvent.click(screen.getByText('Split evenly'));
    expect(screen.getByText(/4 \/ 4 panes assigned · grid full/)).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Fewer Codex'));
    expect(screen.getByText(/3 \/ 4 panes assigned · 1 plain shell$/)).toBeTruthy();
    fireEvent.click(screen.getByText('Create workspace →'));
    expect(Object.values(t.active().blocks).map((b) => b.agent ?? b.title)).toEqual(['claude', 'claude', 'codex', 'bash']);
    expect(t.env.presets.getState().recents[0]!.agentSummary).toBe('2× Claude Code · 1× Codex');
  });

  it('brings in "★ OpenCode (GLM)" when a GLM key arrives while it is open, keeping the ticks made, and drops it with the key', async () => {
    const t = setup([ready('opencode'), ready('claude')]);
    fireEvent.click(screen.getByRole('button', { name: '③ Agents' }));
    await act(async () => {});
    fireEvent.click(screen.getByLabelText('Claude Code'));
    expect(screen.queryByText('★ OpenCode (GLM)')).toBeNull();
    act(() => t.env.settings.setState({ providerKeys: { 'zai-glm': 'k-1' } }));
    expect(screen.getByText('★ OpenCode (GLM)')).toBeTruthy();
    expect((screen.getByLabelText('Claude Code') as HTMLInputElement).checked).toBe(true);
    act(() => t.env.settings.setState({ providerKeys: {} }));
    expect(screen.queryByText('★ OpenCode (GLM)')).toBeNull();
    expect((screen.getByLabelText('Claude Code') as HTMLInputElement).checked).toBe(true);
  });

  it('says when no agent is ready and points to the settings', async () => {
    const t = setup('not a list');
    fireEvent.click(screen.getByRole('button', { name: '③ Agents' }));
    await act(async () => {});
    expect(screen.getByText(/No ready agents detected\./)).toBeTruthy();
    fireEvent.click(screen.getByText('Install / sign in →'));
    expect(t.env.openSettings).toHaveBeenCalledWith('harnesses');
  });

  it('saves a preset by name; a cancelled prompt saves nothing and a blank one names it by its count', () => {
    const t = setup([], [null, '  ', 'mine']);
    fireEvent.click(screen.getByText('New workspace →'));
    for (let i = 0; i < 3; i += 1) fireEvent.click(screen.getByText('+ save current'));
    expect(t.env.presets.getState().presets.map((p) => p.name)).toEqual(['mine', '2 panes']);
  });
});
