// The video pane in jsdom: which source it plays, where a loaded URL goes
// with the backdrop's Sync on or off, and whose position reports it takes.

import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { leaf, workspaceHarness } from '../../../test-support/workspaceHarness';
import { BackdropPanel } from '../../../theme/components/BackdropPanel';
import { renderWithOverlays, testProgram } from '../../../test-support/testProgram';

// The page's keeper of object URLs, shared by every harness of this file.
const program = testProgram();
const { objectUrls } = program;
import '../index';

// jsdom has no object URLs: each file gets a new one, and revoking is recorded.
let made = 0;
const revoked: string[] = [];
Object.defineProperty(URL, 'createObjectURL', { configurable: true, value: () => `blob:zarn-app://localhost/file-${++made}` });
Object.defineProperty(URL, 'revokeObjectURL', { configurable: true, value: (url: string) => void revoked.push(url) });
beforeEach(() => { revoked.length = 0; });
afterEach(() => {
  cleanup();
});

const pickFile = (label: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { files: [new File(['video'], 'clip.webm', { type: 'video/webm' })] } });
const playing = () => document.querySelector<HTMLVideoElement>('video')?.getAttribute('src') ?? null;

const media = (extra: Record<string, unknown> = {}) => ({ m: { id: 'm', kind: 'media' as const, title: 'video', ...extra } });

describe('the video pane', () => {
  it.each([
    ['no source', {}, true],
    ['an object URL from before a restart', { src: 'blob:zarn-app://localhost/old' }, true],
    ['an object URL of this page', { src: objectUrls.make(new Blob()) }, false],
    ['a file URL', { src: 'http://127.0.0.1:9/clip.webm' }, false],
  ])('%s: empty state %s', (_what, extra, empty) => {
    workspaceHarness(leaf('m'), media(extra), { program: { objectUrls } });
    expect(screen.queryByText('Choose a video file…') !== null).toBe(empty);
    expect(document.querySelector('video') !== null).toBe(!empty);
  });

  it('a loaded URL becomes the pane\'s source and title; with Sync on, the backdrop\'s instead', () => {
    const h = workspaceHarness(leaf('m'), media(), { program: { objectUrls } });
    fireEvent.change(screen.getByPlaceholderText('…or paste a video URL'), { target: { value: '  http://127.0.0.1:9/a.webm ' } });
    fireEvent.click(screen.getByText('LOAD'));
    expect(h.active().blocks.m).toMatchObject({ src: 'http://127.0.0.1:9/a.webm', title: '127.0.0.1:9' });

    const synced = workspaceHarness(leaf('m'), media(), { program: { objectUrls } });
    act(() => synced.wallpaper.getState().update({ sync: true }));
    const fields = screen.getAllByPlaceholderText('…or paste a video URL');
    fireEvent.change(fields[fields.length - 1]!, { target: { value: 'http://127.0.0.1:9/b.webm' } });
    fireEvent.keyDown(fields[fields.length - 1]!, { key: 'Enter' });
    expect(synced.wallpaper.getState().url).toBe('http://127.0.0.1:9/b.webm');
    expect(synced.active().blocks.m!.src).toBeUndefined();
  });

  it('a synced embedded player\'s reports count only from its own frame', () => {
    const h = workspaceHarness(leaf('m'), media(), { program: { objectUrls } });
    act(() => h.wallpaper.getState().update({ sync: true, url: 'https://youtu.be/abc123' }));
    const frame = document.querySelector('iframe')!;
    expect(frame.src).toContain('/embed/abc123');
    const report = JSON.stringify({ event: 'infoDelivery', info: { currentTime: 42, playerState: 1 } });
    act(() => void window.dispatchEvent(new MessageEvent('message', { data: report, source: window })));
    expect(h.program.playbackClock.getState().at).toBe(0);
    act(() => void window.dispatchEvent(new MessageEvent('message', { data: report, source: frame.contentWindow })));
    expect(h.program.playbackClock.getState()).toMatchObject({ time: 42, paused: false });
  });

  it('a file picked in a synced pane plays in the pane, through the backdrop', () => {
    const h = workspaceHarness(leaf('m'), media(), { program: { objectUrls } });
    act(() => h.wallpaper.getState().update({ sync: true }));
    pickFile('Video file');
    expect(h.wallpaper.getState().fileName).toBe('clip.webm');
    expect(playing()).toBe(h.wallpaper.getState().objectUrl);
    expect(screen.queryByText('Choose a video file…')).toBeNull();
  });

  it('the backdrop\'s picked file plays in a synced pane and in the pane "→ PANE" opens', () => {
    const h = workspaceHarness(leaf('m'), media(), { program: { objectUrls } });
    renderWithOverlays(<BackdropPanel store={h.wallpaper} onClose={() => {}} createObjectUrl={(f) => objectUrls.make(f)}
      onVideoToPane={(src, title) => void h.store.getState().addRootBlock({ kind: 'media', src, title })} />, h.program.overlays);
    fireEvent.click(screen.getByText(/VIDEO/, { selector: 'button' }));
    pickFile('Choose file…');
    const url = h.wallpaper.getState().objectUrl;
    act(() => h.wallpaper.getState().update({ sync: true }));
    expect(playing()).toBe(url);
    act(() => h.wallpaper.getState().update({ sync: false }));
    fireEvent.click(screen.getByText('→ PANE'));
    const sent = Object.values(h.active().blocks).find((b) => b.id !== 'm')!;
    expect(sent).toMatchObject({ kind: 'media', src: url, title: 'clip.webm' });
    expect(h.pane(sent.id)!.querySelector('video')?.getAttribute('src')).toBe(url);
  });

  it('a pane\'s file outlives its view: unmounted (desktop mode, VR) it is not revoked', () => {
    const h = workspaceHarness(leaf('m'), media(), { program: { objectUrls } });
    pickFile('Video file');
    const url = h.active().blocks.m!.src!;
    expect(playing()).toBe(url);
    h.view.unmount();
    expect(revoked).toEqual([]);
    workspaceHarness(leaf('m'), media({ src: url }), { program: { objectUrls } });
    expect(playing()).toBe(url);
  });
});
