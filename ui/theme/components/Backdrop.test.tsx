// The backdrop layers and panel in jsdom: nothing drawn while all layers are
// off, the image address only ever in an attribute, the embedded player's
// frame (its own origin, sandboxed) versus a plain video element, and the
// panel's switches and buttons.

import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { renderWithOverlays } from '../../test-support/testProgram';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { createWallpaperStore } from '../model/wallpaper';
import Backdrop, { DEFAULT_WALLPAPER } from './Backdrop';
import { BackdropPanel } from './BackdropPanel';
import { EMBED_SANDBOX, embedBox } from './VideoLayer';
import { createPlaybackClock } from '../../panes/media/model/playbackClock';
import { BUILTIN_THEMES } from '../model/themes';

// The layers load on first use; on a loaded machine compiling one takes
// longer than the default second.
const LAYER_LOADED = { timeout: 20_000 };
const THEME = BUILTIN_THEMES[0]!;
const store = () => createWallpaperStore({ revokeObjectUrl: () => {} }, { storage: memoryStorage() });
afterEach(cleanup);

describe('the layers', () => {
  it('draws nothing while all three layers are off', () => {
    const s = store();
    s.getState().update({ imageOn: false });
    const { container } = renderWithOverlays(<Backdrop store={s} clock={createPlaybackClock()} theme={THEME} />);
    expect(container.innerHTML).toBe('');
  });

  it('the default image, then a typed address, reach the page only as the image\'s attribute', () => {
    const s = store();
    renderWithOverlays(<Backdrop store={s} clock={createPlaybackClock()} theme={THEME} />);
    const img = () => document.querySelector<HTMLImageElement>('.zarn-backdrop-image')!;
    expect(img().getAttribute('src')).toBe(DEFAULT_WALLPAPER);
    const hostile = 'x.png"); } body { display: none } .a { background: url("';
    act(() => s.getState().update({ imageUrl: hostile }));
    expect(img().getAttribute('src')).toBe(hostile);
    expect(document.querySelectorAll('style').length).toBe(0);
    expect(img().getAttribute('style')).not.toContain('x.png');
  });

  it('a video-hosting address plays in a sandboxed frame of the service\'s own origin', async () => {
    const s = store();
    s.getState().update({ imageOn: false, videoOn: true, url: 'https://youtu.be/abc123' });
    renderWithOverlays(<Backdrop store={s} clock={createPlaybackClock()} theme={THEME} />);
    const frame = await vi.waitFor(() => {
      const f = document.querySelector<HTMLIFrameElement>('iframe');
      if (!f) throw new Error('no frame yet');
      return f;
    }, LAYER_LOADED);
    expect(new URL(frame.src).origin).toBe('https://www.youtube-nocookie.com');
    expect(new URL(frame.src).origin).not.toBe(window.location.origin);
    expect(frame.getAttribute('sandbox')).toBe(EMBED_SANDBOX);
    expect(EMBED_SANDBOX).not.toMatch(/top-navigation|popups|forms|modals/);
    expect(frame.getAttribute('referrerpolicy')).toBe('strict-origin-when-cross-origin');
    expect(document.querySelector('video')).toBeNull();
  });

  it('any other address plays in a video element with the settings', async () => {
    const s = store();
    s.getState().update({ imageOn: false, videoOn: true, url: 'https://example.org/loop.mp4', loop: false, fit: 'contain', videoOpacity: 0.4 });
    renderWithOverlays(<Backdrop store={s} clock={createPlaybackClock()} theme={THEME} />);
    const video = await vi.waitFor(() => {
      const v = document.querySelector<HTMLVideoElement>('video');
      if (!v) throw new Error('no video yet');
      return v;
    }, LAYER_LOADED);
    expect([video.getAttribute('src'), video.loop, video.muted, video.style.objectFit, video.style.opacity]).toEqual(['https://example.org/loop.mp4', false, true, 'contain', '0.4']);
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('the animation layer carries the chosen animation, unknown ids as aurora', async () => {
    const s = store();
    s.getState().update({ imageOn: false, animationOn: true, animatedId: 'nope' });
    renderWithOverlays(<Backdrop store={s} clock={createPlaybackClock()} theme={THEME} />);
    await vi.waitFor(() => expect(document.querySelector('[data-animation]')?.getAttribute('data-animation')).toBe('aurora'), LAYER_LOADED);
  });

  it.each([
    [1600, 900, 'cover', 2160, 1215], [1000, 1000, 'cover', (1000 * 16 / 9) * 1.35, 1350], [1000, 1000, 'contain', 1350, (1000 * 9 / 16) * 1.35],
  ] as const)('the player box for %d×%d (%s)', (w, h, fit, bw, bh) => {
    const box = embedBox(w, h, fit);
    expect(box.width).toBeCloseTo(bw);
    expect(box.height).toBeCloseTo(bh);
  });
});

describe('the backdrop panel', () => {
  it('switching a layer on unfolds its section; one section open at a time', () => {
    const s = store();
    renderWithOverlays(<BackdropPanel store={s} onClose={() => {}} onVideoToPane={() => {}} createObjectUrl={() => 'blob:picked'} />);
    fireEvent.click(screen.getByRole('switch', { name: 'VIDEO' }));
    expect(s.getState().videoOn).toBe(true);
    expect(screen.getByPlaceholderText('…or paste a video URL')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'ANIMATION' }));
    expect(screen.queryByPlaceholderText('…or paste a video URL')).toBeNull();
    expect(screen.getByText('Theme-tinted motion. Stacks over the video when both are on.')).toBeTruthy();
  });

  it('"→ PANE" opens the video in a pane, and is inactive without one', () => {
    const s = store();
    const toPane = vi.fn();
    renderWithOverlays(<BackdropPanel store={s} onClose={() => {}} onVideoToPane={toPane} createObjectUrl={() => 'blob:picked'} />);
    fireEvent.click(screen.getByText(/VIDEO/, { selector: 'button.zarn-fold' }));
    const button = screen.getByTitle('Open this video in a movable pane') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText('…or paste a video URL'), { target: { value: 'https://example.org/v.mp4' } });
    fireEvent.click(button);
    expect(toPane).toHaveBeenCalledWith('https://example.org/v.mp4', 'video');
  });

  it('a chosen image becomes the local image; DEFAULT goes back to the built-in one', () => {
    const s = store();
    renderWithOverlays(<BackdropPanel store={s} onClose={() => {}} onVideoToPane={() => {}} createObjectUrl={() => 'blob:picked'} />);
    fireEvent.click(screen.getByText(/IMAGE/, { selector: 'button.zarn-fold' }));
    const input = screen.getByLabelText('Choose image…') as HTMLInputElement;
    fireEvent.change(input, { target: { files: [new File(['x'], 'sky.png', { type: 'image/png' })] } });
    expect(s.getState()).toMatchObject({ imageObjectUrl: 'blob:picked', imageFileName: 'sky.png', imageOn: true });
    expect(screen.getByText('sky.png')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('…or paste an image URL'), { target: { value: 'https://x/y.png' } });
    fireEvent.click(screen.getByTitle('Back to the default wallpaper'));
    expect(s.getState()).toMatchObject({ imageObjectUrl: null, imageUrl: '' });
  });

  it('the pane look: spectrum inactive while the border effect is off; Escape closes', () => {
    const s = store();
    const onClose = vi.fn();
    renderWithOverlays(<BackdropPanel store={s} onClose={onClose} onVideoToPane={() => {}} createObjectUrl={() => 'blob:picked'} />);
    const spectrum = screen.getByRole('checkbox', { name: /Full spectrum/ }) as HTMLInputElement;
    expect(spectrum.disabled).toBe(true);
    fireEvent.click(within(screen.getByRole('dialog')).getByText('wave'));
    expect(s.getState().borderFx).toBe('wave');
    expect(spectrum.disabled).toBe(false);
    fireEvent.click(screen.getByRole('switch', { name: 'Frosted panes' }));
    expect(s.getState().frostedPanes).toBe(false);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });
});
