// The snapshot text of a workspace: its tree and blocks without the runtime
// fields and without `env` (which holds provider keys). It is the unit the
// library saves and the tab strip compares on every render, so it is cached
// per workspace record (records are replaced, never edited in place).

import type { Block, Workspace } from './types';

export const RUNTIME_FIELDS = [
  'ptyId', 'status', 'statusSince', 'tokens', 'tokenLimit', 'agentModel', 'agentResumable', 'agentSessionId',
] as const;

const cache = new WeakMap<Workspace, string>();

export function snapshotBlock(block: Block): Block {
  const copy: Record<string, unknown> = { ...block };
  for (const field of RUNTIME_FIELDS) delete copy[field];
  delete copy.env;
  return copy as unknown as Block;
}

export function snapshotText(ws: Workspace): string {
  const cached = cache.get(ws);
  if (cached !== undefined) return cached;
  const blocks: Record<string, Block> = {};
  for (const [id, block] of Object.entries(ws.blocks)) blocks[id] = snapshotBlock(block);
  const text = JSON.stringify({ root: ws.root, blocks });
  cache.set(ws, text);
  return text;
}

export function hasUnsavedChanges(ws: Workspace): boolean {
  return ws.snapshot !== undefined && ws.snapshot !== snapshotText(ws);
}

// The stored form of a block: everything but `env`.
export function withoutEnv(block: Block): Block {
  if (!('env' in block)) return block;
  const { env: _env, ...rest } = block;
  return rest as Block;
}
