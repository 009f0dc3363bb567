// WorkspaceStore: every workspace (tab) with its pane tree and pane records,
// and the only way other parts of the interface change them. Operations on
// panes act on the active workspace; a node or block id that matches
// nothing changes nothing. A pane that leaves the model has its terminal
// session stopped and its live status cleared.

import { LOCAL_SHELL_KIND, shellProgram } from './localShells';
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { IdSource } from '../../base/model/ids';
import * as tree from './layout';
import { isSessionKind, makeBlock } from './blocks';
import { folderKey, lastSegment, trimFolder } from './project';
import { parseSnapshot } from './shape';
import { snapshotText } from './snapshot';
import type {
  Block, BlockCreation, BlockPatch, DropZone, EdgeZone, LayoutNode, LeafNode, ProjectInfo, SplitDirection, Workspace,
} from './types';

export interface WorkspaceData {
  workspaces: Workspace[];
  activeWorkspaceId: string | null;
  lastSpawned: string | null;
  pendingFocus: string | null;
}

export interface ProjectOptions {
  name?: string;
  defaults?: { shell?: string; distro?: string; agent?: string; dangerous?: boolean };
}

export interface BookmarkLike {
  cwd: string;
  name?: string;
  shell?: string;
  distro?: string;
  agent?: string;
  dangerous?: boolean;
}

export interface WorkspaceState extends WorkspaceData {
  activeWorkspace(): Workspace;
  createWorkspace(name?: string): string;
  openSavedWorkspace(text: string, name: string, color?: string): string;
  renameWorkspace(id: string, name: string): void;
  setWorkspaceColor(id: string, color?: string | null): void;
  deleteWorkspace(id: string): void;
  setActiveWorkspace(id: string): void;
  openProject(folder: string, options?: ProjectOptions): string;
  openBookmarkAsProject(bookmark: BookmarkLike): string;
  addRootBlock(record: BlockCreation): string;
  createGridLayout(count: number, recordFor: (index: number) => BlockCreation): string[];
  splitBlock(nodeId: string, direction: SplitDirection, record: BlockCreation): string;
  closeNode(nodeId: string): void;
  setSizesAt(nodeId: string, sizes: number[]): void;
  updateBlock(blockId: string, patch: BlockPatch): void;
  reconcilePtys(liveIds: readonly string[]): void;
  resetToBlankWorkspace(): void;
  moveLeaf(sourceNodeId: string, targetNodeId: string, zone: DropZone): void;
  replaceLeafBlock(nodeId: string, record: BlockCreation): string;
  moveLeafToRoot(nodeId: string, zone: EdgeZone): void;
  toggleMaximize(nodeId: string): void;
  snapshotWorkspace(id: string): void;
  requestFocus(blockId: string): void;
  clearPendingFocus(): void;
}

export interface WorkspaceEffects {
  newId: IdSource;
  now(): number;
  // A pane left the model: stop its session (when it has one) and forget
  // its live status.
  stopPane(block: Block): void;
  usageEvent(name: string, params: Record<string, unknown>): void;
  clearAllStatus(): void;
}

export const blankWorkspace = (id: string, name = 'Default'): Workspace =>
  ({ id, name, root: null, blocks: {}, maximizedNodeId: null });

export const isBlank = (ws: Workspace): boolean =>
  ws.root === null && Object.keys(ws.blocks).length === 0 && !ws.project;

export function initialWorkspaceData(newId: IdSource): WorkspaceData {
  const first = blankWorkspace(newId());
  return { workspaces: [first], activeWorkspaceId: first.id, lastSpawned: null, pendingFocus: null };
}

export function activeOf(data: Pick<WorkspaceData, 'workspaces' | 'activeWorkspaceId'>): Workspace {
  return data.workspaces.find((w) => w.id === data.activeWorkspaceId) ?? data.workspaces[0]!;
}

export function workspaceOfBlock(workspaces: readonly Workspace[], blockId: string): Workspace | undefined {
  return workspaces.find((w) => blockId in w.blocks);
}

// Panes that would start something once built in a new session, so the
// user is asked first: terminals and consoles that name a real agent ("none"
// is no agent), and terminals that type a program to run.
export function resumeCandidates(workspaces: readonly Workspace[]): Block[] {
  return workspaces.flatMap((w) => Object.values(w.blocks)).filter((b) => isSessionKind(b) && (
    (typeof b.agent === 'string' && b.agent !== '' && b.agent !== 'none')
    || (b.kind === 'terminal' && typeof b.runProgram === 'string' && b.runProgram !== '')));
}

export function createWorkspaceStore(effects: WorkspaceEffects, initial?: WorkspaceData): StoreApi<WorkspaceState> {
  const { newId } = effects;
  const leafFor = (blockId: string): LeafNode => ({ type: 'leaf', nodeId: newId(), blockId });
  const paneOpened = (block: Block) => effects.usageEvent('pane_opened', { kind: block.kind });

  return createStore<WorkspaceState>()((set, get) => {
    // Replaces the active workspace with fn's result (fn returns the same
    // record to say "nothing changed").
    const updateActive = (fn: (ws: Workspace) => Workspace, extra: Partial<WorkspaceData> = {}) => {
      const active = activeOf(get());
      const next = fn(active);
      if (next === active && Object.keys(extra).length === 0) return;
      set((s) => ({ ...extra, workspaces: s.workspaces.map((w) => (w === active ? next : w)) }));
    };
    const withRoot = (ws: Workspace, root: LayoutNode | null): Workspace => (root === ws.root ? ws : { ...ws, root });
    const removeBlocks = (ws: Workspace, ids: string[]): Record<string, Block> => {
      const blocks = { ...ws.blocks };
      for (const id of ids) {
        const block = blocks[id];
        if (!block) continue;
        effects.stopPane(block);
        delete blocks[id];
      }
      return blocks;
    };

    return {
      ...(initial ?? initialWorkspaceData(newId)),

      activeWorkspace: () => activeOf(get()),

      createWorkspace(name = 'New Workspace') {
        const ws = blankWorkspace(newId(), name);
        set((s) => ({ workspaces: [...s.workspaces, ws], activeWorkspaceId: ws.id }));
        return ws.id;
      },

      openSavedWorkspace(text, name, color) {
        const content = parseSnapshot(text);
        if (!content) return '';
        const ids = new Map<string, string>();
        const blocks: Record<string, Block> = {};
        for (const [oldId, block] of Object.entries(content.blocks)) {
          const id = newId();
          ids.set(oldId, id);
          const { ptyId: _pty, ...rest } = block;
          blocks[id] = { ...rest, id };
        }
        const root = tree.remapTree(content.root, ids, newId);
        const active = activeOf(get());
        const ws: Workspace = {
          id: isBlank(active) ? active.id : newId(), name, root, blocks, maximizedNodeId: null,
          ...(color ? { color } : {}),
        };
        ws.snapshot = snapshotText(ws);
        set((s) => (isBlank(active)
          ? { workspaces: s.workspaces.map((w) => (w === active ? ws : w)), activeWorkspaceId: ws.id }
          : { workspaces: [...s.workspaces, ws], activeWorkspaceId: ws.id }));
        return ws.id;
      },

      renameWorkspace: (id, name) => set((s) => ({
        workspaces: s.workspaces.map((w) => (w.id === id ? { ...w, name, nameIsManual: true } : w)),
      })),

      setWorkspaceColor: (id, color) => set((s) => ({
        workspaces: s.workspaces.map((w) => {
          if (w.id !== id) return w;
          const { color: _old, ...rest } = w;
          return color ? { ...rest, color } : rest;
        }),
      })),

      deleteWorkspace(id) {
        const { workspaces, activeWorkspaceId } = get();
        const target = workspaces.find((w) => w.id === id);
        if (!target) return;
        removeBlocks(target, Object.keys(target.blocks));
        let rest = workspaces.filter((w) => w !== target);
        if (rest.length === 0) rest = [blankWorkspace(newId())];
        const stillActive = rest.some((w) => w.id === activeWorkspaceId);
        set({ workspaces: rest, activeWorkspaceId: stillActive ? activeWorkspaceId : rest[0]!.id });
      },

      setActiveWorkspace: (id) => set({ activeWorkspaceId: id }),

      openProject(folder, options = {}) {
        const key = folderKey(folder);
        const existing = get().workspaces.find((w) => w.project && folderKey(w.project.root) === key);
        if (existing) {
          set({ activeWorkspaceId: existing.id });
          return existing.id;
        }
        const root = trimFolder(folder);
        const name = options.name?.trim() || lastSegment(root) || 'Project';
        const d = options.defaults ?? {};
        const project: ProjectInfo = { root, name };
        if (d.shell !== undefined) project.shell = d.shell;
        if (d.distro !== undefined) project.distro = d.distro;
        if (d.agent !== undefined) project.agent = d.agent;
        if (d.dangerous !== undefined) project.dangerous = d.dangerous;
        const shell = d.shell || LOCAL_SHELL_KIND;
        const blockId = newId();
        const block = makeBlock(blockId, {
          kind: 'terminal', shell, shellLabel: shellProgram(shell),
          distro: d.distro, cwd: root, title: d.distro || shellProgram(shell), agent: d.agent, dangerous: d.dangerous,
        });
        const ws: Workspace = {
          id: newId(), name, project, root: leafFor(blockId), blocks: { [blockId]: block }, maximizedNodeId: null,
        };
        set((s) => ({ workspaces: [...s.workspaces, ws], activeWorkspaceId: ws.id }));
        return ws.id;
      },

      openBookmarkAsProject(bookmark) {
        return get().openProject(bookmark.cwd, {
          name: bookmark.name,
          defaults: { shell: bookmark.shell, distro: bookmark.distro, agent: bookmark.agent, dangerous: bookmark.dangerous },
        });
      },

      addRootBlock(record) {
        const block = makeBlock(newId(), record, activeOf(get()).project);
        updateActive((ws) => ({
          ...ws, blocks: { ...ws.blocks, [block.id]: block }, root: tree.appendToRoot(ws.root, leafFor(block.id), newId),
        }), { lastSpawned: block.id });
        paneOpened(block);
        return block.id;
      },

      createGridLayout(count, recordFor) {
        const n = tree.gridShape(count).n;
        const project = activeOf(get()).project;
        const made = Array.from({ length: n }, (_, i) => makeBlock(newId(), recordFor(i), project));
        updateActive((ws) => {
          // The grid replaces the whole tree: the panes it replaces are stopped.
          removeBlocks(ws, Object.keys(ws.blocks));
          const blocks = Object.fromEntries(made.map((b) => [b.id, b]));
          return { ...ws, blocks, maximizedNodeId: null, root: tree.buildGrid(made.map((b) => leafFor(b.id)), newId) };
        }, { lastSpawned: made[0]!.id });
        made.forEach(paneOpened);
        return made.map((b) => b.id);
      },

      splitBlock(nodeId, direction, record) {
        const active = activeOf(get());
        if (tree.findNode(active.root, nodeId)?.type !== 'leaf') return '';
        const block = makeBlock(newId(), record, active.project);
        updateActive((ws) => ({
          ...ws, blocks: { ...ws.blocks, [block.id]: block },
          root: tree.splitLeaf(ws.root, nodeId, direction, leafFor(block.id), newId),
        }), { lastSpawned: block.id });
        paneOpened(block);
        return block.id;
      },

      closeNode(nodeId) {
        updateActive((ws) => {
          const node = tree.findNode(ws.root, nodeId);
          if (!node) return ws;
          const { root } = tree.removeNode(ws.root, nodeId);
          const gone = tree.leaves(node).map((l) => l.blockId);
          return {
            ...ws, root, blocks: removeBlocks(ws, gone),
            maximizedNodeId: ws.maximizedNodeId === nodeId ? null : ws.maximizedNodeId,
          };
        });
      },

      setSizesAt: (nodeId, sizes) => updateActive((ws) => withRoot(ws, tree.setSizesAt(ws.root, nodeId, sizes))),

      updateBlock(blockId, patch) {
        const ws = workspaceOfBlock(get().workspaces, blockId);
        if (!ws) return;
        const block = { ...ws.blocks[blockId]!, ...patch, id: blockId, kind: ws.blocks[blockId]!.kind } as Block;
        const next = { ...ws, blocks: { ...ws.blocks, [blockId]: block } };
        set((s) => ({ workspaces: s.workspaces.map((w) => (w === ws ? next : w)) }));
      },

      reconcilePtys(liveIds) {
        const live = new Set(liveIds);
        let changed = false;
        const workspaces = get().workspaces.map((ws) => {
          let blocks: Record<string, Block> | null = null;
          for (const [id, block] of Object.entries(ws.blocks)) {
            if (!isSessionKind(block) || block.ptyId === undefined || live.has(block.ptyId)) continue;
            blocks ??= { ...ws.blocks };
            const { ptyId: _stale, ...rest } = block;
            blocks[id] = rest as Block;
          }
          if (!blocks) return ws;
          changed = true;
          return { ...ws, blocks };
        });
        if (changed) set({ workspaces });
      },

      resetToBlankWorkspace() {
        effects.clearAllStatus();
        const ws = blankWorkspace(newId());
        set({ workspaces: [ws], activeWorkspaceId: ws.id, lastSpawned: null, pendingFocus: null });
      },

      moveLeaf: (source, target, zone) =>
        updateActive((ws) => withRoot(ws, tree.moveLeaf(ws.root, source, target, zone, newId))),

      replaceLeafBlock(nodeId, record) {
        const active = activeOf(get());
        const leaf = tree.findNode(active.root, nodeId);
        if (leaf?.type !== 'leaf') return '';
        const block = makeBlock(newId(), record, active.project);
        updateActive((ws) => {
          const blocks = removeBlocks(ws, [leaf.blockId]);
          blocks[block.id] = block;
          const path = tree.findPath(ws.root, nodeId)!;
          return { ...ws, blocks, root: tree.replaceAt(ws.root!, path, { ...leaf, blockId: block.id }) };
        });
        paneOpened(block);
        return block.id;
      },

      moveLeafToRoot: (nodeId, zone) =>
        updateActive((ws) => withRoot(ws, tree.moveLeafToRoot(ws.root, nodeId, zone, newId))),

      toggleMaximize: (nodeId) => updateActive((ws) => ({
        ...ws, maximizedNodeId: ws.maximizedNodeId === nodeId ? null : nodeId,
      })),

      snapshotWorkspace: (id) => set((s) => ({
        workspaces: s.workspaces.map((w) => (w.id === id ? { ...w, snapshot: snapshotText(w), snapshotAt: effects.now() } : w)),
      })),

      requestFocus: (blockId) => set({ pendingFocus: blockId }),
      clearPendingFocus: () => set({ pendingFocus: null }),
    };
  });
}
