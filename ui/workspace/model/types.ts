// The workspace model: a workspace is a tree of panes (LayoutNode) whose
// leaves name pane records (Block) in its `blocks` map.

import type { PaneStatus } from '../../base/model/paneStatusStore';

export type SplitDirection = 'horizontal' | 'vertical';

export interface LeafNode {
  type: 'leaf';
  nodeId: string;
  blockId: string;
}

export interface SplitNode {
  type: 'split';
  nodeId: string;
  direction: SplitDirection;
  // One share in percent per child; the shares add up to 100.
  sizes: number[];
  children: LayoutNode[];
}

export type LayoutNode = LeafNode | SplitNode;

export const BLOCK_KINDS = ['terminal', 'console', 'web', 'media', 'extension', 'tasks', 'code', 'debug'] as const;
export type BlockKind = (typeof BLOCK_KINDS)[number];

// A pane's live status; its store sits below the features, with the type.
export type { PaneStatus };
export type AgentMode = 'off' | 'ask' | 'auto';

// Every field a pane of any kind may carry. Which ones a new block keeps is
// decided per kind by the creation table (blocks.ts).
export interface BlockFields {
  // terminal and console
  shell?: string;
  shellLabel?: string;
  distro?: string;
  cwd?: string;
  agent?: string;
  dangerous?: boolean;
  color?: string;
  runProgram?: string;
  env?: Record<string, string>;
  provider?: string;
  contextFile?: string;
  contextPinned?: boolean;
  // runtime fields of terminal and console panes
  ptyId?: string;
  status?: PaneStatus | string;
  statusSince?: number;
  tokens?: number;
  tokenLimit?: number;
  agentModel?: string;
  agentResumable?: boolean;
  agentSessionId?: string;
  agentMode?: AgentMode;
  // web, media, extension, tasks, code, debug
  url?: string;
  src?: string;
  fileName?: string;
  fit?: 'cover' | 'contain' | 'fill';
  extId?: string;
  fleet?: boolean;
  rootPath?: string;
  filePath?: string;
  program?: string;
  args?: unknown;
  breakpoints?: unknown;
}

export interface Block extends BlockFields {
  id: string;
  kind: BlockKind;
  title: string;
}

export type BlockPatch = Partial<BlockFields> & { title?: string };

// What a caller hands over to make a pane; the id is given by the store.
export type BlockCreation = BlockFields & { kind: BlockKind; title?: string };

export interface ProjectInfo {
  root: string;
  name: string;
  shell?: string;
  distro?: string;
  agent?: string;
  dangerous?: boolean;
}

export interface Workspace {
  id: string;
  name: string;
  nameIsManual?: boolean;
  color?: string;
  root: LayoutNode | null;
  blocks: Record<string, Block>;
  maximizedNodeId: string | null;
  project?: ProjectInfo;
  snapshot?: string;
  snapshotAt?: number;
}

export type DropZone = 'left' | 'right' | 'top' | 'bottom' | 'center';
export type EdgeZone = Exclude<DropZone, 'center'>;
