// The entries of a pane's two menus, in their order: the header's "⋯" menu
// and the body's context menu. Which entries a pane gets depends on its
// kind, whether it is magnified and whether it is enlisted.

import type { Block } from './types';

export type MoreAction = 'bookmark' | 'swap' | 'enlist' | 'color' | 'magnify' | 'screenshot';
export type ContextAction = 'copy' | 'paste' | 'magnify' | 'splitRight' | 'splitDown' | 'close';

export interface MenuEntry<A> { action: A; label: string; checked?: boolean; destructive?: boolean }

export function moreMenuEntries(block: Block, magnified: boolean, enlisted: boolean, canEnlist: boolean): MenuEntry<MoreAction>[] {
  const terminal = block.kind === 'terminal';
  const out: MenuEntry<MoreAction>[] = [];
  if (terminal) out.push({ action: 'bookmark', label: '★ Bookmark this location' });
  out.push({ action: 'swap', label: '⇄ Swap pane…' });
  if (terminal && canEnlist) {
    out.push(enlisted
      ? { action: 'enlist', label: '⛓ Enlisted — manage…', checked: true }
      : { action: 'enlist', label: '⛓ Enlist as task worker' });
  }
  if (terminal) out.push({ action: 'color', label: '◑ Set pane color' });
  out.push({ action: 'magnify', label: magnified ? 'Restore size' : '⤢ Magnify' });
  if (block.kind === 'web') out.push({ action: 'screenshot', label: '▣ Screenshot page' });
  return out;
}

export function contextMenuEntries(block: Block, magnified: boolean): MenuEntry<ContextAction>[] {
  const out: MenuEntry<ContextAction>[] = [];
  if (block.kind === 'terminal') {
    out.push({ action: 'copy', label: 'Copy' });
    if (block.ptyId) out.push({ action: 'paste', label: 'Paste' });
  }
  out.push(
    { action: 'magnify', label: magnified ? 'Restore size' : 'Magnify' },
    { action: 'splitRight', label: 'Split right' },
    { action: 'splitDown', label: 'Split down' },
    { action: 'close', label: 'Close', destructive: true },
  );
  return out;
}
