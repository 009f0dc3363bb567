// The media player host in jsdom: its layouts and controls, the layout
// messages it repeats to the page, and requests taken only from its own frame.

import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { renderWithOverlays } from '../../../test-support/testProgram';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createExtensionStore } from '../model/extensionStore';
import { createMediaPlayerStore } from '../model/mediaPlayerStore';
import { listed } from '../model/testExtensions';
import { MEDIA_PLAYER_ID } from '../model/types';
import { MediaPlayer } from './MediaPlayer';

beforeEach(() => { vi.useFakeTimers(); });
afterEach(() => { cleanup(); vi.useRealTimers(); });

async function setup(desktop: boolean, listedPlayer = true) {
  const extensions = createExtensionStore({
    invoke: (async () => (listedPlayer ? [listed({ id: MEDIA_PLAYER_ID, name: 'Nimbrel' })] : [])) as never, now: () => 0,
  });
  await extensions.getState().load();
  const player = createMediaPlayerStore();
  const view = renderWithOverlays(<MediaPlayer player={player} extensions={extensions} desktop={desktop} />);
  return { player, view, frame: () => screen.getByTitle('Nimbrel') as HTMLIFrameElement };
}

const region = () => document.querySelector('.zarn-player');

describe('the media player', () => {
  it('shows nothing until opened, and nothing when the extension is not listed', async () => {
    const { player } = await setup(true, false);
    act(() => player.getState().toggle());
    expect(region()).toBeNull();
  });

  it('opens expanded in desktop mode and flips between full and mini; only × closes', async () => {
    const { player } = await setup(true);
    expect(region()).toBeNull();
    act(() => player.getState().toggle());
    expect(region()?.className).toContain('is-full');
    fireEvent.click(screen.getByTitle('Mini player'));
    expect(region()?.className).toContain('is-mini');
    act(() => player.getState().toggle());
    expect(region()?.className).toContain('is-full');
    fireEvent.click(screen.getByTitle('Close player'));
    expect(region()).toBeNull();
    expect(player.getState()).toMatchObject({ open: false, expanded: false });
  });

  it('opens as the footer outside desktop mode, and can be expanded', async () => {
    const { player } = await setup(false);
    act(() => player.getState().toggle());
    expect(region()?.className).toContain('is-bar');
    fireEvent.click(screen.getByTitle('Open player'));
    expect(region()?.className).toContain('is-full');
    expect(screen.getByTitle('Collapse to footer')).toBeTruthy();
  });

  it('tells the page its layout at once and after 400 and 1,200 ms, starting over on a change', async () => {
    const { player, frame } = await setup(true);
    act(() => player.getState().toggle());
    const posted = vi.spyOn(frame().contentWindow!, 'postMessage');
    act(() => { vi.advanceTimersByTime(0); });
    expect(posted.mock.calls.map(([m]) => m)).toEqual([
      { target: 'nimbrel', cmd: 'hostchrome', value: true }, { target: 'nimbrel', cmd: 'mode', value: 'full' },
    ]);
    expect(posted.mock.calls.every((call) => (call as unknown[])[1] === '*')).toBe(true);
    act(() => { vi.advanceTimersByTime(400); });
    expect(posted).toHaveBeenCalledTimes(4);
    act(() => player.getState().setExpanded(false));
    act(() => { vi.advanceTimersByTime(2000); });
    // the pending 1,200 ms repeat of "full" was cancelled; "mini" went three times
    const modes = posted.mock.calls.map(([m]) => m as { cmd: string; value: unknown }).filter((m) => m.cmd === 'mode').map((m) => m.value);
    expect(modes).toEqual(['full', 'full', 'mini', 'mini', 'mini']);
  });

  it('takes audio state and expand requests from its own frame only', async () => {
    const { player, frame } = await setup(true);
    act(() => player.getState().toggle());
    const send = (data: unknown, source: MessageEventSource | null) =>
      act(() => { window.dispatchEvent(new MessageEvent('message', { data, source })); });
    send({ source: 'nimbrel', type: 'audio-state', playing: true, count: 2 }, window);
    send({ source: 'nimbrel', type: 'request-collapse' }, null);
    expect(player.getState()).toMatchObject({ playing: false, count: 0, expanded: true });
    send({ source: 'nimbrel', type: 'audio-state', playing: true, count: 2 }, frame().contentWindow);
    expect(player.getState()).toMatchObject({ playing: true, count: 2 });
    expect(document.querySelector('.zarn-player-dot')?.getAttribute('title')).toBe('2 playing');
    send({ source: 'nimbrel', type: 'request-collapse' }, frame().contentWindow);
    expect(player.getState().expanded).toBe(false);
    send({ source: 'nimbrel', type: 'request-expand' }, frame().contentWindow);
    expect(player.getState().expanded).toBe(true);
  });
});
