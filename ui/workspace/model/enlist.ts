// Enlisting a terminal as a task worker: it may pull from the fleet (any
// workspace) and from at most one task pane of its own workspace. The task
// queue owns the memberships; the page's root hands them to the pane frames
// in the workspace context. Without them, terminals have nothing to enlist in.

import { leaves } from './layout';
import type { Block, Workspace } from './types';

export interface TaskMembership {
  inFleet(terminalId: string): boolean;
  isWorker(queueId: string, terminalId: string): boolean;
  toggleFleet(terminalId: string): void;
  toggleWorker(queueId: string, terminalId: string): void;
  // Called with a listener run on every membership change; returns the
  // unsubscribe function.
  subscribe(listener: () => void): () => void;
}

export type EnlistEntry =
  | { kind: 'fleet'; label: string; hint: string; ticked: boolean }
  | { kind: 'queue'; queueId: string; label: string; ticked: boolean };

// The workspace's task panes other than the fleet pane, in tree order.
export function taskPanes(ws: Workspace): Block[] {
  const inTree = leaves(ws.root).map((l) => ws.blocks[l.blockId]).filter((b): b is Block => !!b);
  return inTree.filter((b) => b.kind === 'tasks' && !b.fleet);
}

export function enlistEntries(ws: Workspace, terminalId: string, m: TaskMembership): EnlistEntry[] {
  return [
    { kind: 'fleet', label: '◇ Fleet', hint: 'any workspace', ticked: m.inFleet(terminalId) },
    ...taskPanes(ws).map((pane, i): EnlistEntry => ({
      kind: 'queue', queueId: pane.id, label: `${pane.title || 'tasks'} #${i + 1}`, ticked: m.isWorker(pane.id, terminalId),
    })),
  ];
}

export function applyEnlistPick(ws: Workspace, terminalId: string, entry: EnlistEntry, m: TaskMembership): void {
  if (entry.kind === 'fleet') return m.toggleFleet(terminalId);
  if (m.isWorker(entry.queueId, terminalId)) return m.toggleWorker(entry.queueId, terminalId);
  for (const pane of taskPanes(ws)) if (m.isWorker(pane.id, terminalId)) m.toggleWorker(pane.id, terminalId);
  m.toggleWorker(entry.queueId, terminalId);
}

export interface Enlistment { enlisted: boolean; fleetOnly: boolean }

export function enlistment(ws: Workspace, terminalId: string, m: TaskMembership | null): Enlistment {
  if (!m) return { enlisted: false, fleetOnly: false };
  const fleet = m.inFleet(terminalId);
  const worker = taskPanes(ws).some((p) => m.isWorker(p.id, terminalId));
  return { enlisted: fleet || worker, fleetOnly: fleet && !worker };
}
