// A screen fetched ahead draws in its first render, with no fallback in
// between; one not fetched yet behaves as a lazy one; a failed fetch is
// tried again when the screen is drawn; and one that mounted while its
// chunk loaded keeps its state when the page renders it again.

import { act, cleanup, render, screen } from '@testing-library/react';
import { Component, Suspense, useState, type ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { preloadable } from './preloadable';

afterEach(cleanup);

function Counter({ label }: { label: string }) {
  const [n, setN] = useState(0);
  return <button type="button" onClick={() => setN(n + 1)}>{label} {n}</button>;
}

// A module whose load the test settles by hand; each load is counted.
function chunk() {
  let settle: { resolve(): void; reject(e: Error): void } | null = null;
  let loads = 0;
  const load = () => {
    loads += 1;
    return new Promise<{ Counter: typeof Counter }>((resolve, reject) => {
      settle = { resolve: () => resolve({ Counter }), reject };
    });
  };
  return {
    Screen: preloadable(load, 'Counter'),
    loads: () => loads,
    resolve: () => act(async () => settle!.resolve()),
    reject: () => act(async () => settle!.reject(new Error('chunk failed'))),
  };
}

class Caught extends Component<{ children: ReactNode }, { error: string | null }> {
  override state = { error: null as string | null };
  static getDerivedStateFromError(e: Error) { return { error: e.message }; }
  override render() { return this.state.error ?? this.props.children; }
}

const page = (Screen: ReturnType<typeof chunk>['Screen'], label = 'open') => (
  <Caught><Suspense fallback="loading"><Screen label={label} /></Suspense></Caught>
);

describe('a preloadable screen', () => {
  it.each([
    ['fetched ahead: drawn at once', true, 'open 0'],
    ['not fetched: its fallback until the chunk arrives', false, 'loading'],
  ])('%s', async (_name, ahead, first) => {
    const c = chunk();
    if (ahead) {
      const fetched = c.Screen.preload();
      await c.resolve();
      await fetched;
    }
    act(() => void render(page(c.Screen)));
    expect(document.body.textContent).toBe(first);
    if (!ahead) await c.resolve();
    expect(screen.getByRole('button').textContent).toBe('open 0');
    expect(c.loads()).toBe(1);
  });

  it('tries a failed fetch again when drawn, and reports a second failure', async () => {
    const c = chunk();
    const failed = expect(c.Screen.preload()).rejects.toThrow('chunk failed');
    await c.reject();
    await failed;
    act(() => void render(page(c.Screen)));
    expect(c.loads()).toBe(2);
    await c.reject();
    expect(document.body.textContent).toBe('chunk failed');
  });

  it('keeps the state of one mounted while its chunk loaded', async () => {
    const c = chunk();
    const { rerender } = render(page(c.Screen));
    await c.resolve();
    act(() => screen.getByRole('button').click());
    expect(screen.getByRole('button').textContent).toBe('open 1');
    rerender(page(c.Screen, 'again'));
    expect(screen.getByRole('button').textContent).toBe('again 1');
  });
});
