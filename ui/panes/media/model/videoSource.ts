// Turns a video address into what plays it: the embedded player of one of
// the two video-hosting services, or the address itself for a video
// element. Embedded players always load from the service's own https
// origin, never from this page's, so their frames are foreign documents
// with no way into the program. Shared by the media panes and the video
// backdrop (which asks for the background form: muted, looping, no
// controls).

import { parseUrl, queryString, type WebUrl } from '../../../base/model/webUrl';

export type VideoSource =
  | { kind: 'embed'; service: 'youtube' | 'vimeo'; id: string; url: string }
  | { kind: 'file'; url: string };

export const YOUTUBE_SHORT_HOST = 'youtu.be';
export const YOUTUBE_DOMAIN = 'youtube.com';
export const YOUTUBE_NOCOOKIE_DOMAIN = 'youtube-nocookie.com';
export const YOUTUBE_EMBED_ORIGIN = 'https://www.youtube-nocookie.com';
export const VIMEO_DOMAIN = 'vimeo.com';
export const VIMEO_PLAYER_ORIGIN = 'https://player.vimeo.com';

const parse = (text: string): WebUrl | null => parseUrl(text);

const bareHost = (url: WebUrl) => url.hostname.toLowerCase().replace(/^www\./, '');
const onDomain = (host: string, domain: string) => host === domain || host.endsWith(`.${domain}`);

export function youtubeId(text: string): string | null {
  const url = parse(text);
  if (!url) return null;
  const host = bareHost(url);
  if (host === YOUTUBE_SHORT_HOST) return url.pathname.split('/')[1] || null;
  if (!onDomain(host, YOUTUBE_DOMAIN) && !onDomain(host, YOUTUBE_NOCOOKIE_DOMAIN)) return null;
  if (url.pathname === '/watch') return url.searchParams.get('v') || null;
  const m = /\/(?:embed|shorts|v)\/([^/?]+)/.exec(url.pathname);
  return m ? m[1]! : null;
}

export function vimeoId(text: string): string | null {
  const url = parse(text);
  if (!url || !onDomain(bareHost(url), VIMEO_DOMAIN)) return null;
  const m = /\/(\d+)/.exec(url.pathname);
  return m ? m[1]! : null;
}

export function resolveVideoSource(text: string, background: boolean, pageOrigin = ''): VideoSource {
  const trimmed = text.trim();
  const yt = youtubeId(trimmed);
  if (yt) {
    const flag = (bg: string, fg: string) => (background ? bg : fg);
    const params: [string, string][] = [
      ['autoplay', '1'], ['mute', '1'], ['loop', '1'], ['playlist', yt], ['playsinline', '1'], ['modestbranding', '1'],
      ['rel', '0'], ['iv_load_policy', '3'], ['controls', flag('0', '1')], ['fs', flag('0', '1')],
      ['disablekb', flag('1', '0')], ['cc_load_policy', flag('0', '1')],
    ];
    if (!background) params.push(['enablejsapi', '1'], ['origin', pageOrigin]);
    const url = `${YOUTUBE_EMBED_ORIGIN}/embed/${encodeURIComponent(yt)}?${queryString(params)}`;
    return { kind: 'embed', service: 'youtube', id: yt, url };
  }
  const vm = vimeoId(trimmed);
  if (vm) {
    const params: [string, string][] = [['autoplay', '1'], ['muted', '1'], ['loop', '1'], ['playsinline', '1']];
    if (background) params.push(['background', '1']);
    return { kind: 'embed', service: 'vimeo', id: vm, url: `${VIMEO_PLAYER_ORIGIN}/video/${vm}?${queryString(params)}` };
  }
  return { kind: 'file', url: trimmed };
}

// Messages to a player frame, posted as JSON text.
export const listeningMessage = (): string => JSON.stringify({ event: 'listening' });
export const commandMessage = (func: string, args: unknown[] = []): string => JSON.stringify({ event: 'command', func, args });

// A player's report of its position, or null for any other message.
export function playerInfo(data: unknown): { time: number; paused: boolean } | null {
  if (typeof data !== 'string' || !data.includes('infoDelivery')) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(data);
  } catch {
    return null;
  }
  const info = (parsed as { info?: unknown } | null)?.info;
  if (typeof info !== 'object' || info === null) return null;
  const { currentTime, playerState } = info as { currentTime?: unknown; playerState?: unknown };
  if (typeof currentTime !== 'number') return null;
  return { time: currentTime, paused: playerState === 2 };
}
