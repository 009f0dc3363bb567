// The backdrop picture's life on a canvas that records what is painted: the
// image element stays shown until the picture holds the loaded image, a
// canvas that cannot paint leaves the page's own layers, and a new theme or
// window size paints it again.

import { act, cleanup, render } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { shellLayers } from '../model/shellGradients';
import { BUILTIN_THEMES } from '../model/themes';
import { BackdropPicture, PICTURE_CLASS, type PictureSource } from './BackdropPicture';

function recordingCanvas({ refuseColours = false } = {}) {
  const painted: string[] = [];
  const gradient = {
    addColorStop: (_at: number, colour: string) => {
      if (refuseColours) throw new SyntaxError(`bad colour ${colour}`);
    },
  };
  const context = {
    globalAlpha: 1, fillStyle: '' as unknown,
    save() {}, restore() {}, translate() {}, scale() {},
    createLinearGradient: () => gradient,
    createRadialGradient: () => gradient,
    fillRect: () => void painted.push('gradient'),
    drawImage: (element: HTMLImageElement, ...rect: number[]) => void painted.push(`image ${element.getAttribute('src')} ${rect.map(Math.round).join(' ')}`),
  };
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D);
  return painted;
}

// An image element that has not loaded until `load()`.
function pendingImage(width = 960, height = 600) {
  const element = document.createElement('img');
  element.setAttribute('src', 'wallpaper.png');
  let done = false;
  Object.defineProperty(element, 'complete', { get: () => done });
  Object.defineProperty(element, 'naturalWidth', { get: () => (done ? width : 0) });
  Object.defineProperty(element, 'naturalHeight', { get: () => (done ? height : 0) });
  const ref = createRef<HTMLImageElement>() as { current: HTMLImageElement | null };
  ref.current = element;
  const source: PictureSource = { ref, src: 'wallpaper.png', fit: 'cover', opacity: 1 };
  const load = () => act(() => {
    done = true;
    element.dispatchEvent(new Event('load'));
  });
  return { source, load };
}

const layersOf = (index: number) => shellLayers(BUILTIN_THEMES[index]!.vars);
const shown = () => document.documentElement.classList.contains(PICTURE_CLASS);

describe('the backdrop picture', () => {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it('takes the image element\'s place only once it holds the loaded image', () => {
    const painted = recordingCanvas();
    const image = pendingImage();
    render(<BackdropPicture layers={layersOf(0)} image={image.source} />);
    expect([shown(), painted]).toEqual([false, []]);
    image.load();
    expect(shown()).toBe(true);
    // 960×600 covering the 1024×768 window: scaled to 1228.8×768, centred.
    expect(painted).toEqual(['gradient', 'gradient', 'gradient', 'gradient', 'image wallpaper.png -102 0 1229 768']);
  });

  it.each([
    ['no 2D context', () => void vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null)],
    ['a colour the canvas refuses', () => void recordingCanvas({ refuseColours: true })],
  ])('with %s leaves the page\'s own layers drawn', (_case, canvas) => {
    canvas();
    render(<BackdropPicture layers={layersOf(0)} image={null} />);
    expect(shown()).toBe(false);
  });

  it('paints again for a new theme and a new window size, and gives the layers back when it goes', async () => {
    const painted = recordingCanvas();
    const view = render(<BackdropPicture layers={layersOf(0)} image={null} />);
    const canvas = document.querySelector('canvas')!;
    expect([shown(), painted.length, canvas.width, canvas.height]).toEqual([true, 4, 1024, 768]);
    view.rerender(<BackdropPicture layers={layersOf(3)} image={null} />);
    expect([shown(), painted.length]).toEqual([true, 8]);
    window.innerWidth = 1280;
    window.dispatchEvent(new Event('resize'));
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    expect([painted.length, canvas.width]).toEqual([12, 1280]);
    view.unmount();
    expect(shown()).toBe(false);
    window.innerWidth = 1024;
  });
});
