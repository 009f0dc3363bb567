import { vi } from 'vitest';
import { configure } from '@testing-library/react';

// jsdom has no canvas. The terminal widget asks for one to read colours and
// copes without it: answer "no context" quietly instead of jsdom's error.
if (typeof HTMLCanvasElement !== 'undefined') {
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;
}

// A lazy part of the page (a backdrop layer, a dialog) is compiled on its
// first import, which on a loaded machine takes well over the library's 1 s.
// The deadline only ends a test that would fail anyway.
configure({ asyncUtilTimeout: 20_000 });

// The main view fetches the chunks of the first-opened screens once it has
// painted; in jsdom that would compile the editor and the dialogs behind
// every test that mounts it. The prefetch itself is tested on its own.
vi.mock('../boot/components/prefetchScreens', () => ({ prefetchFirstOpened: () => {} }));
