import { describe, expect, it } from 'vitest';
import type { Workspace } from '../../../workspace/model/types';
import { removedWebPanes, webPaneIds } from './closeRemovedWebPanes';

const ws = (id: string, blocks: [string, string][]): Workspace => ({
  id, name: id, root: null, maximizedNodeId: null,
  blocks: Object.fromEntries(blocks.map(([b, kind]) => [b, { id: b, kind, title: '' }])) as Workspace['blocks'],
});

describe('closing removed web panes', () => {
  const before = [ws('a', [['w1', 'web'], ['t1', 'terminal']]), ws('b', [['w2', 'web']])];
  it.each([
    ['a pane closed', [ws('a', [['t1', 'terminal']]), ws('b', [['w2', 'web']])], ['w1']],
    ['a pane moved to another workspace', [ws('a', [['t1', 'terminal']]), ws('b', [['w2', 'web'], ['w1', 'web']])], []],
    ['a workspace closed', [ws('a', [['w1', 'web'], ['t1', 'terminal']])], ['w2']],
    ['a terminal closed', [ws('a', [['w1', 'web']]), ws('b', [['w2', 'web']])], []],
  ])('%s', (_what, after, closed) => {
    expect(removedWebPanes(webPaneIds(before), webPaneIds(after))).toEqual(closed);
  });
});
