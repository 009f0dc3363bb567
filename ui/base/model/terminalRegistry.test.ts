// The registry of mounted terminal panes: a pane rebuilt before the old one
// is taken down keeps its entry, and the page's calls on a pane that is not
// shown answer false without effect.

import { describe, expect, it, vi } from 'vitest';
import { createTerminalRegistry, type RegisteredTerminal } from './terminalRegistry';

const widget = (program?: string) => ({ focus: vi.fn(), notice: vi.fn(), program }) as unknown as RegisteredTerminal;

describe('the terminal registry', () => {
  it('a pane removes only its own entry, so a rebuilt pane that registered first stays', () => {
    const terminals = createTerminalRegistry();
    const old = widget('bash');
    const removeOld = terminals.register('a', old);
    const rebuilt = widget('zsh');
    const removeRebuilt = terminals.register('a', rebuilt);
    removeOld();
    expect(terminals.terminalOf('a')).toBe(rebuilt);
    expect(terminals.programOf('a')).toBe('zsh');
    removeRebuilt();
    expect(terminals.terminalOf('a')).toBeUndefined();
  });

  it.each([
    // [pane asked for, answer, calls on the widget]
    ['a', true, 1],
    ['gone', false, 0],
  ] as const)('focus and notice on pane %s answer %s', (blockId, answer, calls) => {
    const terminals = createTerminalRegistry();
    const a = widget();
    terminals.register('a', a);
    expect(terminals.focus(blockId)).toBe(answer);
    expect(terminals.notice(blockId, 'not typed')).toBe(answer);
    expect(a.focus).toHaveBeenCalledTimes(calls);
    expect(vi.mocked(a.notice).mock.calls).toEqual(calls ? [['not typed']] : []);
  });
});
