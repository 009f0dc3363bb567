// The web pane in jsdom against the fake native table: the native view is
// created for a measurable pane, the bar follows the page's address but
// keeps what the user is typing, Enter loads the normalised address, and the
// pane says what its downloads saved.

import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../ipc/fake';
import { leaf, workspaceHarness } from '../../../test-support/workspaceHarness';
import '../index';

let fake: FakeNative;
let pageUrl = 'http://127.0.0.1:9/a';

beforeEach(() => {
  pageUrl = 'http://127.0.0.1:9/a';
  fake = createFakeNative({
    web_ensure: () => null,
    web_bounds: () => true,
    // The view reports the address it was sent to from then on.
    web_navigate: (args) => { pageUrl = String(args.url); return null; },
    web_url: () => pageUrl,
    frontend_log: () => null,
  });
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue(
    { left: 10, top: 40, width: 612, height: 406, right: 622, bottom: 446, x: 10, y: 40, toJSON: () => ({}) } as DOMRect);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  fake.uninstall();
});

describe('the web pane', () => {
  it('follows the page, keeps the text being typed, and loads what Enter submits', async () => {
    const h = workspaceHarness(leaf('w'), { w: { id: 'w', kind: 'web', title: 'web', url: 'http://127.0.0.1:9/a' } });
    await waitFor(() => expect(fake.callsOf('web_ensure')).toEqual([{ id: 'w', url: 'http://127.0.0.1:9/a', x: 16, y: 40, width: 600, height: 400 }]));
    await waitFor(() => expect(fake.callsOf('web_bounds')).toContainEqual({ id: 'w', x: 16, y: 40, width: 600, height: 400, visible: true }));

    const bar = screen.getByLabelText('Address') as HTMLInputElement;
    fireEvent.focus(bar);
    fireEvent.change(bar, { target: { value: 'example.org' } });
    pageUrl = 'http://127.0.0.1:9/b';
    await waitFor(() => expect(h.active().blocks.w!.url).toBe('http://127.0.0.1:9/b'), { timeout: 3000 });
    expect(bar.value).toBe('example.org');

    fireEvent.keyDown(bar, { key: 'Enter' });
    expect(h.active().blocks.w!.url).toBe('https://example.org');
    await waitFor(() => expect(fake.callsOf('web_navigate')).toEqual([{ id: 'w', url: 'https://example.org' }]));
    expect(bar.value).toBe('https://example.org');
  });

  it('switching workspaces hides the view and back shows it, without creating it again', async () => {
    const h = workspaceHarness(leaf('w'), { w: { id: 'w', kind: 'web', title: 'web', url: 'http://127.0.0.1:9/a' } });
    const first = h.active().id;
    await waitFor(() => expect(fake.callsOf('web_bounds').at(-1)).toMatchObject({ visible: true }));
    act(() => void h.store.getState().createWorkspace('other'));
    await waitFor(() => expect(fake.callsOf('web_bounds')).toContainEqual({ id: 'w', x: 0, y: 0, width: 0, height: 0, visible: false }));
    const ensures = fake.callsOf('web_ensure').length;
    act(() => h.store.getState().setActiveWorkspace(first));
    await waitFor(() => expect(fake.callsOf('web_bounds').at(-1)).toMatchObject({ visible: true }));
    expect(fake.callsOf('web_ensure')).toHaveLength(ensures);
  });

  it('on the desktop, hides while its window is closed or another window stands in front of it', async () => {
    const h = workspaceHarness(leaf('w'), { w: { id: 'w', kind: 'web', title: 'web', url: 'http://127.0.0.1:9/a' } });
    const own = h.active().id;
    const hiddenBounds = { id: 'w', x: 0, y: 0, width: 0, height: 0, visible: false };
    const last = () => fake.callsOf('web_bounds').at(-1);
    await waitFor(() => expect(last()).toMatchObject({ visible: true }));
    const stage = document.createElement('div');
    const windows = h.program.desktopWindowStore.getState();
    const { desktopView } = h.program;
    act(() => desktopView.getState().setStage(stage));
    await waitFor(() => expect(last()).toEqual(hiddenBounds));
    act(() => windows.open(own));
    await waitFor(() => expect(last()).toMatchObject({ visible: true }));
    // Another workspace's window opens in front, over the pane's rectangle.
    act(() => windows.open('other'));
    await waitFor(() => expect(last()).toEqual(hiddenBounds));
    act(() => windows.focus(own));
    await waitFor(() => expect(last()).toMatchObject({ visible: true }));
    act(() => {
      desktopView.getState().setStage(null);
      windows.close(own);
      windows.close('other');
    });
  });

  it('says what a download of its own page saved or why not, until dismissed', async () => {
    workspaceHarness(leaf('w'), { w: { id: 'w', kind: 'web', title: 'web', url: 'http://127.0.0.1:9/a' } });
    await waitFor(() => expect(fake.listenerCount('web-w:download')).toBe(1));
    const rows = [
      [{ name: 'report.txt', path: '/home/u/Downloads/report.txt', error: null }, 'Saved “report.txt” to /home/u/Downloads/report.txt'],
      [{ name: 'big.iso', path: null, error: 'No space left on device' }, '“big.iso” was not saved: No space left on device'],
    ] as const;
    for (const [outcome, text] of rows) {
      act(() => fake.emitNative('web-w:download', outcome));
      expect(screen.getByRole('status').textContent).toBe(text);
    }
    // Another pane's download, or a payload of another shape, says nothing here.
    act(() => fake.emitNative('web-other:download', rows[0][0]));
    act(() => fake.emitNative('web-w:download', { name: 'x' }));
    expect(screen.getByRole('status').textContent).toBe(rows[1][1]);
    fireEvent.click(screen.getByTitle('Dismiss'));
    expect(screen.queryByRole('status')).toBeNull();
  });
});
