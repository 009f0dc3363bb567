// The capture overlay and the paste-image dialog in jsdom against the fake
// native table: what reaches the terminal (pty_write), what is cropped and
// what is discarded, for the situations a user meets.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ProgramStores } from '../../state/stores';
import { createFakeNative, type FakeHandler, type FakeNative } from '../../ipc/fake';

let fake: FakeNative;
let previousStores: ProgramStores | undefined;

const shot = (path = '/data/captures/shot 1.png') => ({ path, width: 2000, height: 1000, data_url: 'data:image/png;base64,AA==' });

async function mount(handlers: Record<string, FakeHandler> = {}) {
  fake = createFakeNative({ pty_write: () => null, capture_discard: () => null, ...handlers });
  vi.resetModules();
  const { createProgramStores } = await import('../../state/stores');
  const { ProgramProvider } = await import('../../state/programContext');
  const stores = createProgramStores();
  previousStores = stores;
  const capture = { captureStore: stores.captureStore, pasteImageStore: stores.pasteImageStore };
  const { CaptureOverlay } = await import('./CaptureOverlay');
  const { PasteImageDialog } = await import('./PasteImageDialog');
  render(<ProgramProvider program={stores}><PasteImageDialog /><CaptureOverlay /></ProgramProvider>);
  const ws = stores.workspaceStore.getState();
  const terminal = (extra: Record<string, unknown> = {}) => {
    const id = ws.addRootBlock({ kind: 'terminal', title: 'bash', shell: 'bash', ...extra });
    if (extra.ptyId) stores.workspaceStore.getState().updateBlock(id, { ptyId: extra.ptyId as string });
    return id;
  };
  const toastTexts = () => stores.toasts.getState().toasts.map((t) => t.message);
  return { stores, capture, terminal, toastTexts };
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  // The last test's debounced writes land now, before the next one clears them.
  previousStores?.flushPendingWrites();
  previousStores = undefined;
  fake?.uninstall();
});

describe('the paste-image dialog', () => {
  it('with its pane closed meanwhile: "(pane closed)", SEND disabled, and Escape discards the file', async () => {
    const { capture, stores, terminal } = await mount();
    const id = terminal({ ptyId: 'p1' });
    act(() => capture.pasteImageStore.getState().open(shot(), id));
    act(() => stores.workspaceStore.getState().closeNode(stores.workspaceStore.getState().activeWorkspace().root!.nodeId));
    expect(screen.getByText('(pane closed)')).toBeTruthy();
    expect((screen.getByText('SEND ⏎') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByText('📎 PASTE IMAGE → THIS TERMINAL')).toBeNull();
    expect(fake.callsOf('capture_discard')).toEqual([{ path: '/data/captures/shot 1.png' }]);
    expect(fake.callsOf('pty_write')).toEqual([]);
  });

  it('shows exactly what is typed, and Enter types it', async () => {
    const { capture, terminal, toastTexts } = await mount();
    const id = terminal({ ptyId: 'p1' });
    act(() => capture.pasteImageStore.getState().open(shot("/data/it's.png"), id));
    expect(screen.getByTitle('Exactly what will be typed at the prompt').textContent).toBe(`'/data/it'\\''s.png'`);
    fireEvent.keyDown(window, { key: 'Enter' });
    await waitFor(() => expect(fake.callsOf('pty_write')).toEqual([{ id: 'p1', data: `'/data/it'\\''s.png' ` }]));
    expect(toastTexts()).toContain('Image path pasted into terminal');
    expect(fake.callsOf('capture_discard')).toEqual([]);
  });

  it('a second paste while the first is asked about waits its turn: each is typed or discarded', async () => {
    const { capture, terminal } = await mount();
    const first = terminal({ ptyId: 'p1' });
    const second = terminal({ ptyId: 'p2' });
    act(() => capture.pasteImageStore.getState().open(shot('/data/one.png'), first));
    act(() => capture.pasteImageStore.getState().open(shot('/data/two.png'), second));
    const typed = () => screen.getByTitle('Exactly what will be typed at the prompt').textContent;
    expect(typed()).toBe('/data/one.png');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(fake.callsOf('capture_discard')).toEqual([{ path: '/data/one.png' }]);
    expect(typed()).toBe('/data/two.png');
    fireEvent.keyDown(window, { key: 'Enter' });
    await waitFor(() => expect(fake.callsOf('pty_write')).toEqual([{ id: 'p2', data: '/data/two.png ' }]));
    expect(screen.queryByText('📎 PASTE IMAGE → THIS TERMINAL')).toBeNull();
    expect(fake.callsOf('capture_discard')).toEqual([{ path: '/data/one.png' }]);
  });

  it('keys wait while the start-up error overlay is up', async () => {
    const { capture, terminal } = await mount();
    const id = terminal({ ptyId: 'p1' });
    act(() => capture.pasteImageStore.getState().open(shot(), id));
    const overlay = document.createElement('div');
    overlay.id = 'zarn-error-overlay';
    document.body.append(overlay);
    fireEvent.keyDown(window, { key: 'Enter' });
    overlay.remove();
    expect(screen.getByText('📎 PASTE IMAGE → THIS TERMINAL')).toBeTruthy();
    expect(fake.callsOf('pty_write')).toEqual([]);
  });
});

describe('the send-image picker', () => {
  it('with no live terminal says so', async () => {
    const { capture, terminal } = await mount();
    terminal();
    act(() => capture.captureStore.getState().pick(shot()));
    expect(screen.getByText('No open terminal panes. Open a terminal, then capture again.')).toBeTruthy();
  });

  it('a row types the quoted path and a blank, and the overlay closes', async () => {
    const { capture, terminal, toastTexts } = await mount();
    terminal({ ptyId: 'p1', cwd: '/work' });
    act(() => capture.captureStore.getState().pick(shot()));
    expect(screen.getByText('2000×1000')).toBeTruthy();
    expect(screen.getByText('bash · /work')).toBeTruthy();
    fireEvent.click(screen.getByText('bash · /work'));
    expect(fake.callsOf('pty_write')).toEqual([{ id: 'p1', data: '"/data/captures/shot 1.png" ' }]);
    await waitFor(() => expect(toastTexts()).toEqual(['Image path sent to terminal']));
    expect(screen.queryByText('SEND IMAGE TO…')).toBeNull();
  });
});

// A terminal that refuses the write (its shell has ended) gets the error said
// in place of the success text.
describe('a refused write', () => {
  type Capture = Awaited<ReturnType<typeof mount>>['capture'];
  it.each([
    ['the picker', (capture: Capture) => {
      act(() => capture.captureStore.getState().pick(shot()));
      fireEvent.click(screen.getByText('bash · /work'));
    }],
    ['the paste dialog', (capture: Capture, id: string) => {
      act(() => capture.pasteImageStore.getState().open(shot(), id));
      fireEvent.keyDown(window, { key: 'Enter' });
    }],
  ])('from %s shows the error, never the success', async (_what, send) => {
    const { capture, terminal, stores } = await mount({ pty_write: () => { throw 'session p1 has ended'; } });
    send(capture, terminal({ ptyId: 'p1', cwd: '/work' }));
    await waitFor(() => expect(fake.callsOf('pty_write')).toHaveLength(1));
    await waitFor(() => expect(stores.toasts.getState().toasts.map((t) => [t.message, t.kind]))
      .toEqual([['Image path not typed: session p1 has ended', 'error']]));
  });
});

describe("the palette's paste-image entry", () => {
  const runPasteImage = async () => {
    const { programActionsOf } = await import('../../palette/components/ProgramPalette');
    await act(async () => programActionsOf(previousStores!).pasteImage!());
  };

  it('takes the clipboard image to the picker', async () => {
    const { terminal } = await mount({ clipboard_image: () => shot('/data/captures/clip.png') });
    terminal({ ptyId: 'p1', cwd: '/work' });
    await runPasteImage();
    await waitFor(() => expect(screen.getByText('SEND IMAGE TO…')).toBeTruthy());
    fireEvent.click(screen.getByText('bash · /work'));
    expect(fake.callsOf('pty_write')).toEqual([{ id: 'p1', data: '/data/captures/clip.png ' }]);
  });

  it.each([
    ['no image', () => null, 'No image in the clipboard to paste'],
    ['a failure', () => { throw 'clipboard unavailable'; }, 'Clipboard paste failed: clipboard unavailable'],
  ])('with %s says so and opens nothing', async (_, answer: FakeHandler, toast) => {
    const { toastTexts } = await mount({ clipboard_image: answer });
    await runPasteImage();
    await waitFor(() => expect(toastTexts()).toEqual([toast]));
    expect(screen.queryByText('SEND IMAGE TO…')).toBeNull();
  });
});

describe('the region selector', () => {
  const imageAt = { left: 100, top: 50, width: 1000, height: 500, right: 1100, bottom: 550, x: 100, y: 50, toJSON: () => ({}) };
  beforeEach(() => {
    vi.spyOn(HTMLImageElement.prototype, 'getBoundingClientRect').mockReturnValue(imageAt as DOMRect);
  });
  afterEach(() => vi.restoreAllMocks());

  const drag = (x0: number, y0: number, x1: number, y1: number) => {
    fireEvent.mouseDown(screen.getByText('DRAG TO SELECT · ESC TO CANCEL').parentElement!, { button: 0, clientX: x0, clientY: y0 });
    fireEvent.mouseMove(window, { clientX: x1, clientY: y1 });
    fireEvent.mouseUp(window, { clientX: x1, clientY: y1 });
  };

  it('a half-size preview: a 100×100 marquee crops 200×200 of the file, and the picker follows', async () => {
    const { capture } = await mount({ screenshot_crop: () => shot('/data/captures/crop.png') });
    act(() => capture.captureStore.getState().beginSelect(shot('/data/captures/full.png')));
    drag(150, 100, 250, 200);
    await waitFor(() => expect(screen.getByText('SEND IMAGE TO…')).toBeTruthy());
    expect(fake.callsOf('screenshot_crop')).toEqual([{ path: '/data/captures/full.png', x: 100, y: 100, w: 200, h: 200 }]);
  });

  it('a 3-pixel drag is dropped and the selector stays; Cancel closes it', async () => {
    const { capture } = await mount({ screenshot_crop: () => shot() });
    act(() => capture.captureStore.getState().beginSelect(shot()));
    drag(150, 100, 153, 200);
    expect(fake.callsOf('screenshot_crop')).toEqual([]);
    fireEvent.click(screen.getByText('Cancel'));
    expect(capture.captureStore.getState().selecting).toBeNull();
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['Cancel', () => fireEvent.click(screen.getByText('Cancel'))],
  ])('%s while the crop is cut stays cancelled: no picker, the late crop is discarded', async (_how, cancel) => {
    let answer!: (value: unknown) => void;
    const { capture } = await mount({ screenshot_crop: () => new Promise((resolve) => { answer = resolve; }) });
    act(() => capture.captureStore.getState().beginSelect(shot('/data/captures/full.png')));
    drag(150, 100, 250, 200);
    await waitFor(() => expect(fake.callsOf('screenshot_crop')).toHaveLength(1));
    cancel();
    await act(async () => answer(shot('/data/captures/crop.png')));
    await waitFor(() => expect(fake.callsOf('capture_discard')).toEqual([{ path: '/data/captures/crop.png' }]));
    expect(capture.captureStore.getState()).toMatchObject({ selecting: null, picking: null });
    expect(screen.queryByText('SEND IMAGE TO…')).toBeNull();
  });

  it('a crop failing after a cancel leaves the next capture open and says nothing', async () => {
    let fail!: (reason: unknown) => void;
    const { capture, toastTexts } = await mount({ screenshot_crop: () => new Promise((_resolve, reject) => { fail = reject; }) });
    act(() => capture.captureStore.getState().beginSelect(shot('/data/captures/full.png')));
    drag(150, 100, 250, 200);
    await waitFor(() => expect(fake.callsOf('screenshot_crop')).toHaveLength(1));
    fireEvent.keyDown(window, { key: 'Escape' });
    act(() => capture.captureStore.getState().beginSelect(shot('/data/captures/next.png')));
    await act(async () => fail('capture file is gone'));
    expect(capture.captureStore.getState().selecting?.path).toBe('/data/captures/next.png');
    expect(toastTexts()).toEqual([]);
  });

  it('a failed crop says why and closes the overlay', async () => {
    const { capture, toastTexts } = await mount({ screenshot_crop: () => { throw 'capture file is gone'; } });
    act(() => capture.captureStore.getState().beginSelect(shot()));
    drag(150, 100, 250, 200);
    await waitFor(() => expect(toastTexts()).toEqual(['Crop failed: capture file is gone']));
    expect(screen.queryByText('DRAG TO SELECT · ESC TO CANCEL')).toBeNull();
  });
});
