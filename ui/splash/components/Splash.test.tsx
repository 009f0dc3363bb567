// The splash as drawn: an offer with release notes that look like markup
// shows them as text, and the splash counts as an open overlay until done.

import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { renderWithOverlays } from '../../test-support/testProgram';
import { afterEach, expect, it, vi } from 'vitest';
import { FADE_MS } from '../model/splash';
import { Splash } from './Splash';

afterEach(() => {
  vi.useRealTimers();
  cleanup();
});

it('shows the offer with its notes as text, and Skip closes it', async () => {
  let done = 0;
  const notes = '<img src=x onerror="window.__hacked=1">Faster <b>terminals</b>';
  const { overlays } = renderWithOverlays(<Splash onDone={() => { done += 1; }} deps={{
    getVersion: async () => '1.1.1',
    isDebugBuild: async () => false,
    check: async () => ({ version: '1.2.0', currentVersion: '1.1.1', date: null, body: notes, rawJson: {}, downloadAndInstall: async () => {} }),
    restart: async () => {},
    now: () => Date.now(),
  }} />);
  expect(screen.getByRole('dialog', { name: 'Zarn — starting' }).getAttribute('aria-busy')).toBe('true');
  await screen.findByText('Zarn 1.2.0 is available');
  expect(screen.getByText('you have 1.1.1')).toBeTruthy();
  const shown = document.querySelector('.zarn-splash-notes')!;
  expect(shown.textContent).toBe(notes);
  expect(shown.querySelector('img, b')).toBeNull();
  expect(screen.getByText('v1.1.1')).toBeTruthy();
  expect(overlays.getState().count).toBe(1);
  vi.useFakeTimers();
  fireEvent.click(screen.getByRole('button', { name: 'Skip' }));
  act(() => { vi.advanceTimersByTime(FADE_MS); });
  expect(done).toBe(1);
});
