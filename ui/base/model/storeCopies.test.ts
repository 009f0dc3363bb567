// The page's side of the program's store copies: which writes are copied,
// that copies of a key land in order with the latest winning, that a copy
// that cannot be written is reported, and what a start puts back.

import { describe, expect, it } from 'vitest';
import { createCopySender, keepingCopies, restoreFromCopies } from './storeCopies';
import { memoryStorage } from './storage';

// A program whose writes are answered by hand, in any order.
function program() {
  const calls: { key: string; text: string | null; answer(error?: string): Promise<void> }[] = [];
  const landed: Record<string, string | null> = {};
  const events: string[] = [];
  const send = createCopySender({
    write: (key, text) => new Promise((resolve, reject) => {
      calls.push({
        key, text,
        answer: async (error) => {
          if (error) reject(error);
          else { landed[key] = text; resolve(null); }
          await new Promise((r) => setTimeout(r, 0));
        },
      });
    }),
    onFailure: (key, e) => events.push(`failed ${key}: ${String(e)}`),
    onSuccess: (key) => events.push(`kept ${key}`),
  });
  return { send, calls, landed, events };
}

describe('copies of the stores', () => {
  it('copies every store key\'s writes and removals, and nothing else', () => {
    const p = program();
    const base = memoryStorage();
    const storage = keepingCopies(base, p.send);
    storage.setItem('zarnholt-workspaces', 'w1');
    storage.setItem('zarnholt-workspaces.unreadable', 'old');
    storage.setItem('zarnholt-debug-storage-reset', '1');
    storage.removeItem('zarn-zoom');
    expect(p.calls.map((c) => [c.key, c.text])).toEqual([['zarnholt-workspaces', 'w1'], ['zarn-zoom', null]]);
    expect(base.dump()).toEqual({ 'zarnholt-workspaces': 'w1', 'zarnholt-workspaces.unreadable': 'old', 'zarnholt-debug-storage-reset': '1' });
  });

  it('a page write the storage refuses is still copied, and the refusal still reaches the store', () => {
    const p = program();
    const full = { ...memoryStorage(), setItem: () => { throw new Error('quota'); } };
    expect(() => keepingCopies(full, p.send).setItem('zarn-zoom', 'z')).toThrow('quota');
    expect(p.calls.map((c) => c.text)).toEqual(['z']);
  });

  it('one write of a key at a time: the latest waits and lands last; other keys go at once', async () => {
    const p = program();
    p.send('zarnholt-workspaces', 'w1');
    p.send('zarnholt-workspaces', 'w2');
    p.send('zarnholt-workspaces', 'w3');
    p.send('zarn-zoom', 'z1');
    expect(p.calls.map((c) => c.text)).toEqual(['w1', 'z1']);
    await p.calls[0]!.answer();
    expect(p.calls.map((c) => c.text)).toEqual(['w1', 'z1', 'w3']);
    await p.calls[2]!.answer();
    await p.calls[1]!.answer();
    expect(p.landed).toEqual({ 'zarnholt-workspaces': 'w3', 'zarn-zoom': 'z1' });
    expect(p.calls).toHaveLength(3);
  });

  it('a copy that cannot be written is reported, and the next one is sent all the same', async () => {
    const p = program();
    p.send('zarnholt-settings', 's1');
    p.send('zarnholt-settings', 's2');
    await p.calls[0]!.answer('No space left on device');
    await p.calls[1]!.answer();
    expect(p.events).toEqual(['failed zarnholt-settings: No space left on device', 'kept zarnholt-settings']);
  });
});

describe('a start with the program\'s copies', () => {
  it('puts back only the store keys the page\'s storage lost', () => {
    const local = memoryStorage({ 'zarnholt-settings': 'page settings' });
    const warnings: string[] = [];
    const kept = restoreFromCopies({
      kept: true,
      copies: { 'zarnholt-settings': 'copied settings', 'zarnholt-workspaces': 'copied workspaces', 'zarnholt-other': 'x' },
    }, local, (m) => warnings.push(m));
    expect(kept).toBe(true);
    expect(local.dump()).toEqual({ 'zarnholt-settings': 'page settings', 'zarnholt-workspaces': 'copied workspaces' });
    expect(warnings).toEqual([expect.stringContaining('"zarnholt-workspaces"')]);
  });

  const WHOLE = JSON.stringify({ state: { name: 'KeptName' }, version: 2 });
  const OTHER = JSON.stringify({ state: { name: 'Newer' }, version: 2 });
  const CUT = WHOLE.slice(0, 20);
  it.each([
    ['a cut page text gives way to a whole copy, kept aside first', { k: CUT }, WHOLE,
      { k: WHOLE, 'k.unreadable': CUT }],
    ['an earlier reset\'s side key is not written over', { k: CUT, 'k.unreadable': 'older' }, WHOLE,
      { k: WHOLE, 'k.unreadable': 'older', 'k.unreadable.2': CUT }],
    ['a page text that parses stays, even when the copy differs', { k: OTHER }, WHOLE, { k: OTHER }],
    ['a copy that does not parse puts nothing back', { k: CUT }, CUT.slice(0, 10), { k: CUT }],
    ['the same text is left as it is', { k: CUT }, CUT, { k: CUT }],
  ])('%s', (_why, page, copy, after) => {
    const key = 'zarnholt-workspaces';
    const named = (o: Record<string, string>) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k.replace(/^k/, key), v]));
    const local = memoryStorage(named(page));
    const warnings: string[] = [];
    restoreFromCopies({ kept: true, copies: { [key]: copy } }, local, (m) => warnings.push(m));
    expect(local.dump()).toEqual(named(after));
    expect(warnings).toHaveLength(JSON.stringify(page) === JSON.stringify(after) ? 0 : 1);
  });

  it('says when the program keeps nothing', () => {
    expect(restoreFromCopies({ kept: false, copies: {} }, memoryStorage(), () => {})).toBe(false);
  });
});
