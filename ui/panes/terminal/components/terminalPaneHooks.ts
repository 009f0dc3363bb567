// The terminal pane's poll of which agent runs in its session (every 6 s),
// only while the pane's workspace is shown and the page is visible.

import { useEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { invoke } from '../../../ipc';
import type { WorkspaceState } from '../../../workspace/model/workspaceStore';
import type { Block } from '../../../workspace/model/types';

export const AGENT_DETECT_MS = 6000;

export function useDocumentVisible(): boolean {
  const [visible, setVisible] = useState(() => document.visibilityState !== 'hidden');
  useEffect(() => {
    const update = () => setVisible(document.visibilityState !== 'hidden');
    document.addEventListener('visibilitychange', update);
    return () => document.removeEventListener('visibilitychange', update);
  }, []);
  return visible;
}

export function useAgentDetection(workspaces: StoreApi<WorkspaceState>, block: Block, shown: boolean): void {
  const { id, ptyId } = block;
  useEffect(() => {
    if (!shown || !ptyId) return;
    let stopped = false;
    const detect = () => {
      if (document.visibilityState === 'hidden') return;
      invoke<string | null>('detect_harness', { id: ptyId }).then((agent) => {
        if (stopped || typeof agent !== 'string') return;
        const state = workspaces.getState();
        const current = state.workspaces.find((w) => w.blocks[id])?.blocks[id];
        if (!current) return;
        const patch: Partial<Block> = {};
        if (current.agent !== agent) patch.agent = agent;
        if (current.agentResumable !== true) patch.agentResumable = true;
        if (Object.keys(patch).length > 0) state.updateBlock(id, patch);
      }, () => {});
    };
    detect();
    const timer = setInterval(detect, AGENT_DETECT_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [workspaces, id, ptyId, shown]);
}
