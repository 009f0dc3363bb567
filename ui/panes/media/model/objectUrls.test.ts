// The lifetime of a picked file's object URL against the real workspace and
// backdrop stores, wired as the program wires them: a URL stays while any
// pane's block or the backdrop shows it and is revoked once none does.

import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../../base/model/storage';
import { createWallpaperStore } from '../../../theme/model/wallpaper';
import { leaves } from '../../../workspace/model/layout';
import { createWorkspaceStore } from '../../../workspace/model/workspaceStore';
import { createObjectUrlKeeper, keepObjectUrlsShownBy } from './objectUrls';

function setup() {
  let n = 0;
  const revoked: string[] = [];
  const keeper = createObjectUrlKeeper({
    create: () => `blob:zarn-app://localhost/${++n}`,
    revoke: (url) => void revoked.push(url),
    later: (run) => queueMicrotask(run),
  });
  const workspaces = createWorkspaceStore(
    { newId: () => `b${++n}`, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {} },
    { workspaces: [{ id: 'w1', name: 'One', root: null, blocks: {}, maximizedNodeId: null }], activeWorkspaceId: 'w1', lastSpawned: null, pendingFocus: null },
  );
  const backdrop = createWallpaperStore({ revokeObjectUrl: (url) => keeper.release(url) }, { storage: memoryStorage() });
  keepObjectUrlsShownBy(keeper, workspaces, backdrop);
  const ws = () => workspaces.getState();
  const nodeOf = (blockId: string) => leaves(ws().workspaces[0]!.root).find((l) => l.blockId === blockId)!.nodeId;
  const file = () => new Blob(['video']);
  return {
    keeper, revoked, backdrop, file,
    pane: (src?: string) => ws().addRootBlock({ kind: 'media', title: 'video', ...(src ? { src } : {}) }),
    pick: (blockId: string) => {
      const url = keeper.make(file());
      ws().updateBlock(blockId, { src: url, fileName: 'clip.webm' });
      return url;
    },
    close: (blockId: string) => ws().closeNode(nodeOf(blockId)),
    settle: () => new Promise((resolve) => setTimeout(resolve, 0)),
  };
}

describe('object URLs of picked files', () => {
  it('a pane\'s file lives while its block holds it: replaced or closed, it is revoked', async () => {
    const s = setup();
    const m = s.pane();
    const first = s.pick(m);
    await s.settle();
    expect(s.keeper.has(first)).toBe(true);
    const second = s.pick(m);
    await s.settle();
    expect([s.keeper.has(first), s.keeper.has(second), s.revoked]).toEqual([false, true, [first]]);
    s.close(m);
    await s.settle();
    expect([s.keeper.has(second), s.revoked]).toEqual([false, [first, second]]);
  });

  it('the backdrop\'s file sent to a pane stays while either shows it', async () => {
    const s = setup();
    const url = s.keeper.make(s.file());
    s.backdrop.getState().setLocalVideo(url, 'clip.webm');
    const m = s.pane(url);
    s.backdrop.getState().clearLocalVideo();
    await s.settle();
    expect([s.keeper.has(url), s.revoked]).toEqual([true, []]);
    s.close(m);
    await s.settle();
    expect(s.revoked).toEqual([url]);
  });

  it('a file shown by two panes and the backdrop goes only with the last of them', async () => {
    const s = setup();
    const url = s.keeper.make(s.file());
    s.backdrop.getState().setLocalVideo(url, 'clip.webm');
    const a = s.pane(url);
    const b = s.pane(url);
    const steps: [string, () => void][] = [
      ['one pane closed', () => s.close(a)],
      ['the backdrop picks another file', () => s.backdrop.getState().setLocalVideo(s.keeper.make(s.file()), 'other.webm')],
      ['the last pane closed', () => s.close(b)],
    ];
    const live: [string, boolean][] = [];
    for (const [what, act] of steps) {
      act();
      await s.settle();
      live.push([what, s.keeper.has(url)]);
    }
    expect(live).toEqual([['one pane closed', true], ['the backdrop picks another file', true], ['the last pane closed', false]]);
  });

  it('a backdrop file replaced or cleared with no pane showing it is revoked; an image too', async () => {
    const s = setup();
    const video = s.keeper.make(s.file());
    s.backdrop.getState().setLocalVideo(video, 'a.webm');
    const image = s.keeper.make(s.file());
    s.backdrop.getState().setLocalImage(image, 'a.png');
    const next = s.keeper.make(s.file());
    s.backdrop.getState().setLocalVideo(next, 'b.webm');
    s.backdrop.getState().clearLocalImage();
    await s.settle();
    expect([s.revoked, s.keeper.has(next)]).toEqual([[video, image], true]);
  });

  it('a URL not made by this page (stored before a restart) is never live', () => {
    const s = setup();
    s.pane('blob:zarn-app://localhost/from-before');
    expect(s.keeper.has('blob:zarn-app://localhost/from-before')).toBe(false);
  });
});
