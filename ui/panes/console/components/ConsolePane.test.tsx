// The console pane in jsdom with a stand-in terminal body: the question it
// types, the toast without a session, the file chip following the editor
// until pinned, and which agent picks restart the terminal.

import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../ipc/fake';
import { leaf, workspaceHarness } from '../../../test-support/workspaceHarness';
import { registerPaneBody } from '../../../workspace/components/paneSlots';
import type { Block } from '../../../workspace/model/types';

let terminalMounts = 0;
vi.mock('../../terminal/components/TerminalPane', async () => {
  const { useState } = await import('react');
  return {
    TerminalPane: () => {
      useState(() => { terminalMounts += 1; return 0; });
      return <div data-testid="terminal" />;
    },
  };
});
const { default: ConsolePane } = await import('./ConsolePane');
registerPaneBody('console', ConsolePane);

let fake: FakeNative;
const consoleBlock = (extra: Partial<Block> = {}): Block => ({ id: 'c', kind: 'console', title: 'console', shell: 'pwsh', ...extra });

function setup(extra: Partial<Block> = {}) {
  const h = workspaceHarness(leaf('c'), { c: consoleBlock(extra) });
  const pane = h.pane('c')!;
  const block = () => h.active().blocks.c!;
  const ask = (text: string) => {
    const input = within(pane).getByRole('textbox');
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key: 'Enter' });
  };
  return { h, pane, block, ask, activeFileStore: h.program.activeFileStore };
}

beforeEach(() => {
  terminalMounts = 0;
  fake = createFakeNative({
    list_harnesses: () => [{ id: 'claude', windows: true, wsl: false, authed: true }, { id: 'codex', windows: false, wsl: true, authed: true }],
    pty_write: () => null,
    pty_kill: () => null,
  });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
});

describe('the AI console', () => {
  it('without a session shows "Console isn\'t ready yet" and sends nothing', () => {
    const { ask, h } = setup();
    ask('hello');
    expect(h.program.toasts.getState().toasts.map((t) => t.message)).toEqual(["Console isn't ready yet"]);
    expect(fake.callsOf('pty_write')).toEqual([]);
  });

  it('types the question after the attached file of the editor and empties the box once written', async () => {
    const { pane, ask, block, activeFileStore } = setup({ agent: 'claude', ptyId: 'p1' });
    act(() => activeFileStore.getState().setActiveFile({ blockId: 'code', path: '/src/my app/a.ts', language: 'typescript' }));
    expect(block().contextFile).toBe('/src/my app/a.ts');
    expect(within(pane).getByText('sends: @"/src/my app/a.ts" {your question}')).toBeTruthy();
    ask('  why?  ');
    expect(fake.callsOf('pty_write')).toEqual([{ id: 'p1', data: '@"/src/my app/a.ts" why?\r' }]);
    await act(async () => {});
    expect(within(pane).getByRole('textbox')).toHaveProperty('value', '');
  });

  it('keeps the question and says why when the terminal refuses it', async () => {
    fake.handle('pty_write', () => { throw 'session p1 has ended'; });
    const { pane, ask, h } = setup({ agent: 'claude', ptyId: 'p1' });
    ask('why?');
    await act(async () => {});
    expect(within(pane).getByRole('textbox')).toHaveProperty('value', 'why?');
    expect(h.program.toasts.getState().toasts.map((t) => [t.message, t.kind])).toEqual([['Question not sent: session p1 has ended', 'error']]);
  });

  it('a pinned file stays when the editor moves on; unpinning follows the editor at once', () => {
    const { pane, block, activeFileStore } = setup({ agent: 'codex', ptyId: 'p1' });
    act(() => activeFileStore.getState().setActiveFile({ blockId: 'code', path: '/a.ts', language: 'typescript' }));
    fireEvent.click(within(pane).getByTitle("/a.ts\nFollowing the editor's open file — click to pin", { normalizer: (t) => t }));
    act(() => activeFileStore.getState().setActiveFile({ blockId: 'code', path: '/b.ts', language: 'typescript' }));
    expect([block().contextPinned, block().contextFile]).toEqual([true, '/a.ts']);
    expect(within(pane).getByText(/sends: Regarding \/a.ts —/)).toBeTruthy();
    fireEvent.click(within(pane).getByTitle('/a.ts\nPinned — click to follow the editor again', { normalizer: (t) => t }));
    expect([block().contextPinned, block().contextFile]).toEqual([false, '/b.ts']);
  });

  it('picking the current agent keeps the terminal; another agent kills the session and starts afresh', async () => {
    const { pane, block } = setup({ agent: 'claude', ptyId: 'p1', agentSessionId: 's1', agentResumable: true });
    await act(async () => {});
    expect(terminalMounts).toBe(1);
    fireEvent.click(within(pane).getByTitle('Choose which agent CLI this console drives'));
    const menu = screen.getByRole('menu', { name: 'Harness' });
    expect(within(menu).getAllByRole('menuitem').map((b) => b.textContent)).toEqual(['Claude Code● READY', 'Codex● READY', 'Plain shell']);
    expect(within(menu).getByText('● READY', { selector: '[title="installed (WSL)"]' })).toBeTruthy();
    await act(async () => fireEvent.click(within(menu).getByText('Claude Code')));
    expect([terminalMounts, fake.callsOf('pty_kill')]).toEqual([1, []]);

    fireEvent.click(within(pane).getByTitle('Choose which agent CLI this console drives'));
    await act(async () => fireEvent.click(screen.getByText('Codex')));
    expect(fake.callsOf('pty_kill')).toEqual([{ id: 'p1' }]);
    expect([block().agent, block().ptyId, block().agentSessionId, block().agentResumable]).toEqual(['codex', undefined, undefined, false]);
    expect(terminalMounts).toBe(2);
    expect(within(pane).getByText('CODEX ▾', { exact: false })).toBeTruthy();
  });
});
