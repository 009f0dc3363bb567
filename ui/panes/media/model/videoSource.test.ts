// Video addresses: the two hosting services' links become their embedded
// players (always on the service's own https origin), anything else plays
// as a file; and the player's position reports.

import { describe, expect, it } from 'vitest';
import { playerInfo, resolveVideoSource } from './videoSource';

describe('resolveVideoSource', () => {
  it('short link, watch link and shorts link give the same player for the same video', () => {
    const urls = ['https://youtu.be/abc123', 'https://www.youtube.com/watch?v=abc123&t=5', 'https://m.youtube.com/shorts/abc123?x=1']
      .map((u) => resolveVideoSource(u, false, 'zarn://localhost').url);
    expect(new Set(urls).size).toBe(1);
    expect(urls[0]).toBe('https://www.youtube-nocookie.com/embed/abc123?autoplay=1&mute=1&loop=1&playlist=abc123&playsinline=1'
      + '&modestbranding=1&rel=0&iv_load_policy=3&controls=1&fs=1&disablekb=0&cc_load_policy=1&enablejsapi=1&origin=zarn%3A%2F%2Flocalhost');
  });

  it('the background form has no controls and no page origin', () => {
    expect(resolveVideoSource(' https://youtu.be/abc ', true).url).toBe('https://www.youtube-nocookie.com/embed/abc?autoplay=1&mute=1&loop=1'
      + '&playlist=abc&playsinline=1&modestbranding=1&rel=0&iv_load_policy=3&controls=0&fs=0&disablekb=1&cc_load_policy=0');
  });

  it.each([
    ['https://vimeo.com/76979871', true, 'https://player.vimeo.com/video/76979871?autoplay=1&muted=1&loop=1&playsinline=1&background=1'],
    ['https://www.vimeo.com/channels/staff/123', false, 'https://player.vimeo.com/video/123?autoplay=1&muted=1&loop=1&playsinline=1'],
  ])('vimeo %s', (text, background, url) => {
    expect(resolveVideoSource(text, background)).toEqual(expect.objectContaining({ kind: 'embed', service: 'vimeo', url }));
  });

  it.each([
    ['a plain file address', 'https://example.org/clip.mp4'],
    ['a look-alike host', 'https://youtube.com.evil.example/watch?v=abc'],
    ['a watch link without an id', 'https://www.youtube.com/watch'],
    ['a vimeo page without digits', 'https://vimeo.com/staff'],
    ['not an address', 'clip.mp4'],
  ])('%s plays as a file', (_what, text) => {
    expect(resolveVideoSource(text, true)).toEqual({ kind: 'file', url: text });
  });

  it('an id with path or query characters cannot leave the embed path', () => {
    const { url } = resolveVideoSource('https://www.youtube.com/embed/a%2F..%2F?x', true);
    expect(new URL(url).origin).toBe('https://www.youtube-nocookie.com');
    expect(new URL(url).pathname.split('/').filter(Boolean)).toHaveLength(2);
  });
});

describe('player position reports', () => {
  it.each([
    [JSON.stringify({ event: 'infoDelivery', info: { currentTime: 12.5, playerState: 2 } }), { time: 12.5, paused: true }],
    [JSON.stringify({ event: 'infoDelivery', info: { currentTime: 3, playerState: 1 } }), { time: 3, paused: false }],
    [JSON.stringify({ event: 'infoDelivery', info: { playerState: 1 } }), null],
    ['infoDelivery but not json', null],
    [{ event: 'infoDelivery' }, null],
    [JSON.stringify({ event: 'other', info: { currentTime: 1 } }), null],
  ])('%j → %j', (data, info) => {
    expect(playerInfo(data)).toEqual(info);
  });
});
