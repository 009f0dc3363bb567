// The window's shell background: three soft accent glows over a diagonal
// ink gradient, top layer first as CSS lists them. One description gives
// the CSS background and the picture the page paints once when it draws in
// software (theme/components/picturePainter).

import type { Theme } from './themes';

// An elliptical glow: `size` (radii) and `at` (centre) in % of the window's
// width and height, the colour fading to nothing at `fade` % of the radii.
export interface Glow { kind: 'glow'; size: readonly [number, number]; at: readonly [number, number]; rgb: string; alpha: number; fade: number }
// A linear gradient at `angle` degrees (0 points up, clockwise) through
// opaque colours at % of its line.
export interface Sweep { kind: 'sweep'; angle: number; stops: readonly (readonly [string, number])[] }
export type ShellLayer = Glow | Sweep;

// "r g b" as the theme holds it, to "r, g, b".
export const commaChannels = (channels: string) => channels.trim().split(/\s+/).join(', ');

export function shellLayers(vars: Theme['vars']): ShellLayer[] {
  const cyan = commaChannels(vars['accent-cyan']);
  const magenta = commaChannels(vars['accent-magenta']);
  return [
    { kind: 'glow', size: [120, 85], at: [50, -18], rgb: cyan, alpha: 0.42, fade: 72 },
    { kind: 'glow', size: [100, 90], at: [100, 122], rgb: magenta, alpha: 0.36, fade: 70 },
    { kind: 'glow', size: [90, 85], at: [0, 118], rgb: cyan, alpha: 0.24, fade: 68 },
    { kind: 'sweep', angle: 155, stops: [[commaChannels(vars['ink-800']), 0], [commaChannels(vars['ink-950']), 50], [commaChannels(vars['ink-900']), 100]] },
  ];
}

export function shellLayerCss(layer: ShellLayer): string {
  if (layer.kind === 'glow') {
    return `radial-gradient(${layer.size[0]}% ${layer.size[1]}% at ${layer.at[0]}% ${layer.at[1]}%, rgba(${layer.rgb}, ${layer.alpha}), transparent ${layer.fade}%)`;
  }
  return `linear-gradient(${layer.angle}deg, ${layer.stops.map(([rgb, at]) => `rgb(${rgb}) ${at}%`).join(', ')})`;
}

// Where a CSS linear gradient at `angle` degrees runs over a box of
// `width`×`height`: its line goes through the centre, long enough that its
// ends touch the box's corners.
export function sweepLine(angle: number, width: number, height: number): { x0: number; y0: number; x1: number; y1: number } {
  const radians = (angle * Math.PI) / 180;
  const dx = Math.sin(radians);
  const dy = -Math.cos(radians);
  const half = (Math.abs(width * dx) + Math.abs(height * dy)) / 2;
  return { x0: width / 2 - dx * half, y0: height / 2 - dy * half, x1: width / 2 + dx * half, y1: height / 2 + dy * half };
}
