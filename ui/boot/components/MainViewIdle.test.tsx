// An idle main view with four terminal panes at a prompt asks for no
// animation frame: nothing draws until something changes. A loop that kept
// asking (a draw loop left running, a poll that redraws) would cost a frame
// of the whole window many times a second on a machine without a GPU.

import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshMainView } from '../../test-support/freshMainView';
import { createFakeNative, type FakeNative } from '../../ipc/fake';

let fake: FakeNative;
let stores: { flushPendingWrites(): boolean } | undefined;
const ids = ['a', 'b', 'c', 'd'];

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('zarnholt-settings', JSON.stringify({ state: { needsWelcome: false }, version: 2 }));
  const blocks = Object.fromEntries(ids.map((id) => [id, { id, kind: 'terminal', title: id, shell: 'bash', ptyId: `p-${id}` }]));
  const root = { type: 'split', nodeId: 'r', direction: 'horizontal', sizes: [25, 25, 25, 25],
    children: ids.map((id) => ({ type: 'leaf', nodeId: `n-${id}`, blockId: id })) };
  localStorage.setItem('zarnholt-workspaces', JSON.stringify({
    state: { workspaces: [{ id: 'w1', name: 'One', root, blocks, maximizedNodeId: null }], activeWorkspaceId: 'w1' },
    version: 2,
  }));
});
afterEach(() => {
  cleanup();
  stores?.flushPendingWrites();
  fake?.uninstall();
});

describe('an idle main view', () => {
  it('asks for no animation frame while nothing changes', async () => {
    fake = createFakeNative({
      pty_list: () => ids.map((id) => ({ id: `p-${id}`, cols: 80, rows: 24, program: 'bash' })),
      'plugin:app|version': () => '1.1.1',
      'plugin:window|is_maximized': () => false,
      system_metrics: () => ({ cpu: 3, gpu: null, ram: 40 }),
    });
    vi.resetModules();
    const { program, element } = await freshMainView();
    stores = program;
    render(element);
    await waitFor(() => expect(screen.queryByText('RESTORING SESSIONS…')).toBeNull());
    await waitFor(() => expect(document.querySelectorAll('.zarn-terminal-host').length).toBe(ids.length));
    // Past the mount's own frames (fits, focus), then still for a while.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const frames = vi.spyOn(window, 'requestAnimationFrame');
    await new Promise((resolve) => setTimeout(resolve, 2500));
    expect(frames.mock.calls.length).toBe(0);
  });
});
