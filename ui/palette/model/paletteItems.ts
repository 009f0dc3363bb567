// The command palette's list: jumps to the panes of the active workspace,
// new workspaces and panes, projects, agent switches, the input modes and
// the tools, in a fixed order; the filter that narrows it and the selection
// that stays inside it.

import type { Bookmark } from '../../bookmarks/model/bookmarks';
import { AGENT_CLIS, agentCli } from '../../base/model/agentClis';
import { ORIGIN_TAGS, originLabel, paneOrigin, paneTitle } from '../../workspace/model/paneLook';
import type { Block, BlockCreation, Workspace } from '../../workspace/model/types';
import { hasWsl, localShellRecord, PWSH_RECORD, type LocalShells } from '../../workspace/model/localShells';

export type PaletteMode = 'list' | 'fleet' | 'broadcast';

export interface PaletteItem {
  id: string;
  label: string;
  hint?: string;
  dot: string;
  // What choosing it does: an action (the palette closes) or a mode switch.
  run: { kind: 'action'; action(): void } | { kind: 'mode'; mode: Exclude<PaletteMode, 'list'> };
}

export const DOT = { cyan: '#5EE8FF', magenta: '#FF4DD2', white: '#FFFFFF' } as const;

// What the palette acts on; each member is one store operation.
export interface PaletteActions {
  setActivePane(blockId: string): void;
  // Adds a pane to the active workspace and makes it the active pane.
  addPane(record: BlockCreation): void;
  newWorkspace(name: string, record: BlockCreation): void;
  openBookmarkManager(): void;
  openProject(bookmark: Bookmark): void;
  switchAgent(block: Block, agentId: string): void;
  snapshot(workspaceId: string): void;
  openLibrary(): void;
  // Present only where the part that owns them is built.
  pasteImage?(): void;
  toggleCommandCenter?(): void;
  openFleetPane?(): void;
  toggleVr?(): void;
}

export interface PaletteContext {
  workspace: Workspace;
  activeBlockId: string | null;
  bookmarks: readonly Bookmark[];
  defaultDistro: string;
  // What the terminals run, and the WSL distributions (none on Linux).
  shells: LocalShells;
  // The fleet's member count, when the fleet exists in this build.
  fleetMembers?: number;
  // What the headset probe last reported (null before it answered).
  vrStatus?: { system_name: string | null; headset_live: boolean; runtime_installed: boolean } | null;
  // Whether VR mode is on.
  vrOn?: boolean;
  actions: PaletteActions;
}

const action = (run: () => void) => ({ kind: 'action' as const, action: run });
const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

export function wslPanes(ws: Workspace): Block[] {
  return Object.values(ws.blocks).filter((b) => b.kind === 'terminal' && b.shell === 'wsl');
}

export function paletteItems(ctx: PaletteContext): PaletteItem[] {
  const { workspace: ws, actions: a } = ctx;
  const items: PaletteItem[] = [];
  for (const block of Object.values(ws.blocks)) {
    items.push({
      id: `pane:${block.id}`, label: `Jump to pane: ${paneTitle(block)}`, hint: originLabel(block),
      dot: ORIGIN_TAGS[paneOrigin(block)].color, run: action(() => a.setActivePane(block.id)),
    });
  }
  const { shells } = ctx;
  items.push({
    id: 'ws:local', label: `New workspace: ${shells.local}`, hint: 'preset', dot: ORIGIN_TAGS.local.color,
    run: action(() => a.newWorkspace(shells.local, localShellRecord(shells))),
  });
  if (shells.pwsh) {
    items.push({
      id: 'ws:pwsh', label: 'New workspace: PowerShell', hint: 'preset', dot: ORIGIN_TAGS.local.color,
      run: action(() => a.newWorkspace('PowerShell', PWSH_RECORD)),
    });
  }
  const distro = ctx.defaultDistro;
  if (hasWsl(shells)) {
    items.push({
      id: 'ws:wsl', label: 'New workspace: WSL bash', hint: 'preset', dot: ORIGIN_TAGS.wsl.color,
      run: action(() => a.newWorkspace(distro, { kind: 'terminal', shell: 'wsl', shellLabel: 'bash', distro, title: distro })),
    });
  }
  items.push({
    id: 'bookmarks:manage', label: 'Manage bookmarks & folders', hint: 'create folders, drag bookmarks to organize',
    dot: ORIGIN_TAGS.local.color, run: action(a.openBookmarkManager),
  });
  for (const bookmark of ctx.bookmarks) {
    items.push({
      id: `project:${bookmark.id}`, label: `Open project: ${bookmark.name}`, hint: bookmark.cwd, dot: ORIGIN_TAGS.local.color,
      run: action(() => a.openProject(bookmark)),
    });
  }
  const active = ctx.activeBlockId ? ws.blocks[ctx.activeBlockId] : undefined;
  if (active?.kind === 'terminal') {
    for (const cli of AGENT_CLIS) {
      if (cli.id === 'none' || cli.id === active.agent) continue;
      items.push({
        id: `agent:${cli.id}`, label: `Switch agent → ${cli.label}`, hint: paneTitle(active), dot: DOT.magenta,
        run: action(() => a.switchAgent(active, cli.id)),
      });
    }
  }
  if (a.pasteImage) {
    items.push({ id: 'paste-image', label: 'Paste clipboard image → terminal…', hint: 'pick a pane', dot: DOT.cyan, run: action(a.pasteImage) });
  }
  if (hasWsl(shells)) {
    items.push({
      id: 'broadcast', label: 'Run command in all WSL panes…', hint: `${wslPanes(ws).length} pane(s)`, dot: ORIGIN_TAGS.wsl.color,
      run: { kind: 'mode', mode: 'broadcast' },
    });
  }
  items.push({
    id: 'tasks:open', label: 'Open Task Queue pane', hint: 'workers pull when idle', dot: DOT.cyan,
    run: action(() => a.addPane({ kind: 'tasks', title: 'tasks' })),
  });
  if (ctx.fleetMembers !== undefined) {
    const n = ctx.fleetMembers;
    items.push({
      id: 'fleet:dispatch', label: 'Dispatch to fleet…', dot: DOT.magenta, run: { kind: 'mode', mode: 'fleet' },
      hint: n > 0 ? plural(n, 'member') : 'no fleet members — enroll via ⛓ picker',
    });
  }
  if (a.toggleCommandCenter) {
    items.push({ id: 'command:toggle', label: 'Command center: toggle', hint: 'the war table', dot: DOT.white, run: action(a.toggleCommandCenter) });
  }
  if (a.openFleetPane) {
    items.push({ id: 'fleet:open', label: 'Fleet: open command center', hint: 'dispatch tower', dot: DOT.magenta, run: action(a.openFleetPane) });
  }
  items.push({
    id: 'code:open', label: 'Open Code editor pane', hint: 'file tree + code editor, opens files from the tree', dot: DOT.cyan,
    run: action(() => a.addPane({ kind: 'code', title: 'code' })),
  });
  items.push({
    id: 'console:open', label: 'Open AI console pane', hint: 'ask an AI about the file open in a Code pane', dot: DOT.magenta,
    run: action(() => a.addPane({ kind: 'console', title: 'console' })),
  });
  // Offered where it can do something: a VR runtime is there, or the mode
  // is on and must be left.
  if (a.toggleVr && (ctx.vrOn || ctx.vrStatus?.runtime_installed)) {
    const vr = ctx.vrStatus;
    const hint = vr?.system_name || (vr?.headset_live ? 'headset live' : 'no headset detected');
    items.push({ id: 'vr:toggle', label: 'VR mode: toggle (Preview)', hint, dot: DOT.magenta, run: action(a.toggleVr) });
  }
  items.push({ id: 'snapshot', label: 'Sigil: snapshot workspace', hint: ws.name, dot: DOT.cyan, run: action(() => a.snapshot(ws.id)) });
  items.push({ id: 'workspaces', label: 'Workspaces: save / open…', hint: 'library', dot: DOT.cyan, run: action(a.openLibrary) });
  return items;
}

export function filterItems(items: readonly PaletteItem[], query: string): PaletteItem[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...items];
  return items.filter((i) => i.label.toLowerCase().includes(q) || (i.hint ?? '').toLowerCase().includes(q));
}

// The selection after the list changed length or a key moved it: always a
// row of the list (0 for an empty list), stopping at the ends.
export function clampSelection(index: number, length: number): number {
  if (length <= 0) return 0;
  return Math.max(0, Math.min(length - 1, index));
}

// The line "Switch agent" types: the agent's command, ended the way the
// pane's shell takes a line.
export function agentSwitchLine(block: Block, agentId: string): string | null {
  const command = agentCli(agentId)?.command;
  if (!command) return null;
  return `${command}${block.shell === 'wsl' ? '\n' : '\r'}`;
}
