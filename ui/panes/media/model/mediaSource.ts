// Which source a media pane plays, and the title a loaded URL gives it.
// Object URLs live only as long as the page that made them: one stored with
// the workspace and read after a restart names nothing, so the pane shows
// its empty state instead of a broken player.

import { parseUrl } from '../../../base/model/webUrl';

export const isLiveSource = (src: string | undefined | null, live: { has(url: string): boolean }): src is string =>
  !!src && (!src.startsWith('blob:') || live.has(src));

export function videoTitleFromUrl(text: string): string {
  return parseUrl(text)?.host || 'video';
}

export type Fit = 'cover' | 'contain' | 'fill';

// The 16:9 box an embedded player takes inside a pane of width × height.
export function embedBox(width: number, height: number, fit: Fit): { width: number; height: number } {
  if (fit === 'fill' || width <= 0 || height <= 0) return { width, height };
  const byWidth = { width, height: (width * 9) / 16 };
  const byHeight = { width: (height * 16) / 9, height };
  const widthFits = byWidth.height <= height;
  if (fit === 'contain') return widthFits ? byWidth : byHeight;
  return widthFits ? byHeight : byWidth;
}
