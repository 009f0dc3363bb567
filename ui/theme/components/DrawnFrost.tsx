// Frosted panes over a moving backdrop on a machine without a GPU. There
// the web engine draws no backdrop filter at all, so the panes showed the
// animation and the image unblurred through their tint. Instead the still
// frost copy of the image (stillFrost, the document's "--pane-frost") is
// laid into the backdrop wherever a pane is, under the animation, or over
// it for the animations of fine lines and dots that a pane's blur would
// wipe out. The panes then drop their own blur ("has-drawn-frost").
// The copy and the panes' places are looked at on a timer, and the canvas
// is drawn again only when either changed.

import { useEffect, useRef } from 'react';
import { realTimers, type IntervalTimers } from '../../base/model/timers';
import { everyWhileShown, pageVisibility, type Visibility } from '../../base/page/visibility';

export const DRAWN_FROST_CLASS = 'has-drawn-frost';
// How often the copy and the panes' places are looked at: a pane moved or
// resized shows its frost in place within this.
export const FROST_LOOK_MS = 250;
const PANE_RADIUS_PX = 8; // panes.css

export interface Box { x: number; y: number; width: number; height: number }

// The address inside the document's `url("…")` frost variable, or null.
export function frostAddress(value: string): string | null {
  const match = /^\s*url\("([^"]+)"\)\s*$/.exec(value);
  return match?.[1] ?? null;
}

// Draws `frost` stretched over the whole `canvas`, clipped to the rounded `panes`.
export function drawFrost(canvas: HTMLCanvasElement, frost: CanvasImageSource, panes: readonly Box[]): void {
  const context = canvas.getContext('2d');
  if (!context) return;
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (panes.length === 0) return;
  context.save();
  context.beginPath();
  for (const pane of panes) {
    if (typeof context.roundRect === 'function') context.roundRect(pane.x, pane.y, pane.width, pane.height, PANE_RADIUS_PX);
    else context.rect(pane.x, pane.y, pane.width, pane.height);
  }
  context.clip();
  context.drawImage(frost, 0, 0, canvas.width, canvas.height);
  context.restore();
}

export interface FrostPage {
  root: HTMLElement;
  timers: IntervalTimers;
  visibility: Visibility;
  // The canvas's box, and those of the panes on show within it, in CSS pixels.
  view(canvas: HTMLCanvasElement): Box;
  panes(view: Box): Box[];
  // Loads an image address; resolves with the image, or null when it fails.
  load(address: string): Promise<CanvasImageSource | null>;
  draw: typeof drawFrost;
}

const boxOf = (element: Element, origin: Box = { x: 0, y: 0, width: 0, height: 0 }): Box => {
  const box = element.getBoundingClientRect();
  return { x: box.x - origin.x, y: box.y - origin.y, width: box.width, height: box.height };
};
const shownPanes = (view: Box): Box[] => [...document.querySelectorAll('.zarn-pane')]
  .map((pane) => boxOf(pane, view))
  .filter((box) => box.width > 0 && box.height > 0);

const loadImage = (address: string): Promise<CanvasImageSource | null> => new Promise((resolve) => {
  const image = new Image();
  image.onload = () => resolve(image);
  image.onerror = () => resolve(null);
  image.src = address;
});

export const realFrostPage = (): FrostPage => ({
  root: document.documentElement, timers: realTimers, visibility: pageVisibility, view: (canvas) => boxOf(canvas), panes: shownPanes, load: loadImage,
  draw: drawFrost,
});

// Keeps `canvas` showing the still frost under the panes; returns the stop.
export function keepFrostDrawn(canvas: HTMLCanvasElement, page: FrostPage = realFrostPage()): () => void {
  let address: string | null = null;
  let frost: CanvasImageSource | null = null;
  let drawnKey = '';
  let stopped = false;
  const look = () => {
    const wanted = page.root.classList.contains('has-still-frost') ? frostAddress(page.root.style.getPropertyValue('--pane-frost')) : null;
    if (wanted !== address) {
      address = wanted;
      frost = null;
      drawnKey = '';
      if (wanted) {
        void page.load(wanted).then((image) => {
          if (stopped || address !== wanted) return;
          frost = image;
          if (!page.visibility.hidden()) look();
        });
      }
    }
    if (!frost) {
      page.root.classList.remove(DRAWN_FROST_CLASS);
      if (drawnKey !== 'none') canvas.getContext('2d')?.clearRect(0, 0, canvas.width, canvas.height);
      drawnKey = 'none';
      return;
    }
    const view = page.view(canvas);
    const panes = page.panes(view);
    const key = JSON.stringify([view, panes]);
    if (key === drawnKey) return;
    drawnKey = key;
    canvas.width = Math.max(1, Math.round(view.width));
    canvas.height = Math.max(1, Math.round(view.height));
    page.draw(canvas, frost, panes);
    page.root.classList.add(DRAWN_FROST_CLASS);
  };
  const stopLooking = everyWhileShown(FROST_LOOK_MS, look, page.timers, page.visibility);
  return () => {
    stopped = true;
    stopLooking();
    page.root.classList.remove(DRAWN_FROST_CLASS);
  };
}

export default function DrawnFrost() {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => (canvas.current ? keepFrostDrawn(canvas.current) : undefined), []);
  return <canvas ref={canvas} className="zarn-backdrop-frost" />;
}
