// The launcher, the wizard and the palette are not loaded by the main view's
// first frame; one asked for before its chunk has come opens once it comes.
// Each module's load is held at a gate the test opens.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshMainView } from '../../test-support/freshMainView';
import { createFakeNative, type FakeNative } from '../../ipc/fake';

const chunks = vi.hoisted(() => {
  const make = () => {
    let open = () => {};
    const gate = new Promise<void>((resolve) => { open = resolve; });
    return { loaded: false, gate, open };
  };
  const all = { launcher: make(), wizard: make(), palette: make() };
  return { all, reset: () => Object.assign(all, { launcher: make(), wizard: make(), palette: make() }) };
});
const held = (name: keyof typeof chunks.all) => async (original: () => Promise<unknown>) => {
  chunks.all[name].loaded = true;
  await chunks.all[name].gate;
  return original();
};
vi.mock('../../workspace/launcher/components/ProgramLauncher', (original) => held('launcher')(original));
vi.mock('../../wizard/components/ProgramWizard', (original) => held('wizard')(original));
vi.mock('../../palette/components/ProgramPalette', (original) => held('palette')(original));

let fake: FakeNative;
let previousStores: { flushPendingWrites(): boolean } | undefined;

async function mount(workspaces?: object) {
  fake = createFakeNative({
    pty_list: () => [], 'plugin:app|version': () => '1.1.1', 'plugin:window|is_maximized': () => false,
    wsl_list: () => [], local_shells: () => ({ local: 'bash', pwsh: false }), list_harnesses: () => [], pty_spawn: () => 'pty-1',
    secret_provider_keys_get: () => ({ keys: {}, store: 'secret-service' }),
  });
  localStorage.setItem('zarnholt-settings', JSON.stringify({ state: { needsWelcome: false }, version: 2 }));
  if (workspaces) localStorage.setItem('zarnholt-workspaces', JSON.stringify({ state: workspaces, version: 2 }));
  vi.resetModules();
  const { program, element } = await freshMainView();
  previousStores = program;
  render(element);
  await waitFor(() => expect(screen.queryByText('RESTORING SESSIONS…')).toBeNull());
}

const onePane = {
  workspaces: [{ id: 'w1', name: 'One', root: { type: 'leaf', nodeId: 'n-a', blockId: 'a' },
    blocks: { a: { id: 'a', kind: 'terminal', title: 'a', shell: 'bash' } }, maximizedNodeId: null }],
  activeWorkspaceId: 'w1',
};

beforeEach(() => {
  localStorage.clear();
  chunks.reset();
});
afterEach(() => {
  cleanup();
  previousStores?.flushPendingWrites();
  previousStores = undefined;
  fake?.uninstall();
});

describe('code that the first frame does not draw', () => {
  it('the first render of a workspace with a pane loads neither the launcher, the wizard nor the palette', async () => {
    await mount(onePane);
    expect(document.querySelector('.zarn-pane-header')).not.toBeNull();
    expect({ launcher: chunks.all.launcher.loaded, wizard: chunks.all.wizard.loaded, palette: chunks.all.palette.loaded })
      .toEqual({ launcher: false, wizard: false, palette: false });
  });

  it.each([
    ['the launcher, by a click on Split right', 'launcher' as const, () => fireEvent.click(screen.getByTitle('Split right')),
      () => screen.queryByRole('region', { name: 'LOCAL' })],
    ['the palette, by its shortcut', 'palette' as const, () => fireEvent.keyDown(window, { key: 'k', ctrlKey: true }),
      () => screen.queryByText('New workspace: bash')],
  ])('%s before its chunk has come opens once it comes', async (_what, name, ask, shown) => {
    await mount(onePane);
    ask();
    await waitFor(() => expect(chunks.all[name].loaded).toBe(true));
    expect(shown()).toBeNull();
    await act(async () => chunks.all[name].open());
    await waitFor(() => expect(shown()).not.toBeNull(), { timeout: 15_000 });
  });

  it('an empty workspace shows the wizard once its chunk comes', async () => {
    await mount();
    expect(chunks.all.wizard.loaded).toBe(true);
    expect(screen.queryByText('▸ bash')).toBeNull();
    await act(async () => chunks.all.wizard.open());
    expect(await screen.findByText('▸ bash', {}, { timeout: 15_000 })).toBeTruthy();
  });
});
