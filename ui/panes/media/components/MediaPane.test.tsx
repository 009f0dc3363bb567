// The video pane in jsdom: which source it plays, where a loaded URL goes
// with the backdrop's Sync on or off, and whose position reports it takes.

import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { leaf, workspaceHarness } from '../../../test-support/workspaceHarness';
import { playbackClock } from '../model/playbackClock';
import { rememberObjectUrl } from '../model/mediaSource';
import '../index';

afterEach(() => {
  cleanup();
  playbackClock.setState({ time: 0, paused: true, at: 0 });
});

const media = (extra: Record<string, unknown> = {}) => ({ m: { id: 'm', kind: 'media' as const, title: 'video', ...extra } });

describe('the video pane', () => {
  it.each([
    ['no source', {}, true],
    ['an object URL from before a restart', { src: 'blob:zarn-app://localhost/old' }, true],
    ['an object URL of this page', { src: rememberObjectUrl('blob:zarn-app://localhost/new') }, false],
    ['a file URL', { src: 'http://127.0.0.1:9/clip.webm' }, false],
  ])('%s: empty state %s', (_what, extra, empty) => {
    workspaceHarness(leaf('m'), media(extra));
    expect(screen.queryByText('Choose a video file…') !== null).toBe(empty);
    expect(document.querySelector('video') !== null).toBe(!empty);
  });

  it('a loaded URL becomes the pane\'s source and title; with Sync on, the backdrop\'s instead', () => {
    const h = workspaceHarness(leaf('m'), media());
    fireEvent.change(screen.getByPlaceholderText('…or paste a video URL'), { target: { value: '  http://127.0.0.1:9/a.webm ' } });
    fireEvent.click(screen.getByText('LOAD'));
    expect(h.active().blocks.m).toMatchObject({ src: 'http://127.0.0.1:9/a.webm', title: '127.0.0.1:9' });

    const synced = workspaceHarness(leaf('m'), media());
    act(() => synced.wallpaper.getState().update({ sync: true }));
    const fields = screen.getAllByPlaceholderText('…or paste a video URL');
    fireEvent.change(fields[fields.length - 1]!, { target: { value: 'http://127.0.0.1:9/b.webm' } });
    fireEvent.keyDown(fields[fields.length - 1]!, { key: 'Enter' });
    expect(synced.wallpaper.getState().url).toBe('http://127.0.0.1:9/b.webm');
    expect(synced.active().blocks.m!.src).toBeUndefined();
  });

  it('a synced embedded player\'s reports count only from its own frame', () => {
    const h = workspaceHarness(leaf('m'), media());
    act(() => h.wallpaper.getState().update({ sync: true, url: 'https://youtu.be/abc123' }));
    const frame = document.querySelector('iframe')!;
    expect(frame.src).toContain('/embed/abc123');
    const report = JSON.stringify({ event: 'infoDelivery', info: { currentTime: 42, playerState: 1 } });
    act(() => void window.dispatchEvent(new MessageEvent('message', { data: report, source: window })));
    expect(playbackClock.getState().at).toBe(0);
    act(() => void window.dispatchEvent(new MessageEvent('message', { data: report, source: frame.contentWindow })));
    expect(playbackClock.getState()).toMatchObject({ time: 42, paused: false });
  });
});
