// The keys typed between opening a terminal pane and its widget taking the
// keyboard. The click that opens the pane takes the focus away with the
// element clicked (a start-screen button, the palette, the launcher), so
// until the widget is built and focused the keys land nowhere and were lost.
// While such a pane is expected, the keys pressed where no element has the
// focus are kept, in order, and handed to the pane when its widget takes the
// keyboard; they then go through the session's start queue like any typed
// key. Keys pressed in a field or in another terminal stay there.

export interface PressedKey {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  isComposing?: boolean;
}

// A pane that never takes the keyboard (it failed, or another was chosen)
// stops keeping keys after this long, which a loaded machine's slowest first
// pane stays well within; those kept are dropped.
export const TYPE_AHEAD_MS = 30_000;

// What a terminal gets for a key, or null for a key left to the page (its
// shortcuts carry a modifier, and Escape closes things).
export function keyBytes(e: PressedKey): string | null {
  if (e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return null;
  if ([...e.key].length === 1) return e.key;
  if (e.key === 'Enter') return '\r';
  if (e.key === 'Backspace') return '\x7f';
  if (e.key === 'Tab') return '\t';
  return null;
}

export interface TypeAhead {
  // The pane `blockId` was opened to take the keyboard; a later one replaces it.
  expect(blockId: string): void;
  // A key pressed where no element has the focus: true when it was kept.
  pressedNowhere(e: PressedKey): boolean;
  // The pane's widget took the keyboard: the keys kept for it (or ''), and
  // keeping ends.
  claim(blockId: string): string;
}

export function createTypeAhead(now: () => number): TypeAhead {
  let expected: { blockId: string; since: number; keys: string[] } | null = null;
  const live = () => {
    if (expected && now() - expected.since > TYPE_AHEAD_MS) expected = null;
    return expected;
  };
  return {
    expect(blockId) {
      expected = { blockId, since: now(), keys: [] };
    },
    pressedNowhere(e) {
      const waiting = live();
      const bytes = waiting ? keyBytes(e) : null;
      if (bytes === null) return false;
      waiting!.keys.push(bytes);
      return true;
    },
    claim(blockId) {
      const waiting = live();
      if (waiting?.blockId !== blockId) return '';
      expected = null;
      return waiting.keys.join('');
    },
  };
}
