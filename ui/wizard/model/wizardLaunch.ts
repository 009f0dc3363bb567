// Launching a wizard setup: the grid of terminals in the workspace the
// wizard fills, each custom command typed into its own pane once that
// pane's session has started, and the setup remembered as a recent.

import type { StoreApi } from 'zustand/vanilla';
import type { ProviderSettings } from '../../base/model/agentClis';
import { workspaceOfBlock, type WorkspaceState } from '../../workspace/model/workspaceStore';
import type { WizardPresetState } from './wizardPresets';
import { launchPlan, type LaunchConfig } from './wizardRules';

export const FIRST_LOOK_MS = 900;
export const RETRY_MS = 250;
export const RETRIES = 60;

export const notTypedText = (command: string) =>
  `Custom command not typed: its terminal never started (${command})`;
export const notWrittenText = (command: string, reason: string) =>
  `Custom command not typed: ${reason} (${command})`;

export interface LaunchDeps {
  workspaces: StoreApi<WorkspaceState>;
  presets: StoreApi<WizardPresetState>;
  settings(): ProviderSettings;
  // Types into a session after its own start-up lines (startQueue.ts).
  write(ptyId: string, data: string): Promise<unknown>;
  after(ms: number, run: () => void): void;
  // A custom command that could not be typed: said in its own pane.
  notTyped(blockId: string, text: string): void;
}

const reasonOf = (e: unknown): string =>
  (typeof e === 'string' ? e : e instanceof Error ? e.message : '') || 'the terminal refused it';

// Types `command` and its Enter, as one piece, into the pane `blockId` once
// it has a session; a pane that was closed meanwhile ends the wait quietly.
export function typeWhenReady(blockId: string, command: string, deps: LaunchDeps): void {
  const ptyOf = () => {
    const ws = workspaceOfBlock(deps.workspaces.getState().workspaces, blockId);
    return ws ? { exists: true, ptyId: ws.blocks[blockId]!.ptyId } : { exists: false, ptyId: undefined };
  };
  const attempt = (left: number) => {
    const { exists, ptyId } = ptyOf();
    if (!exists) return;
    if (ptyId) {
      deps.write(ptyId, `${command}\r`).catch((e) => deps.notTyped(blockId, notWrittenText(command, reasonOf(e))));
      return;
    }
    if (left === 0) {
      deps.notTyped(blockId, notTypedText(command));
      return;
    }
    deps.after(RETRY_MS, () => attempt(left - 1));
  };
  deps.after(FIRST_LOOK_MS, () => attempt(RETRIES));
}

export function launchSetup(workspaceId: string, config: LaunchConfig, deps: LaunchDeps): string[] {
  const plan = launchPlan(config, deps.settings());
  const store = deps.workspaces.getState();
  store.setActiveWorkspace(workspaceId);
  const ids = deps.workspaces.getState().createGridLayout(plan.n, (i) => plan.records[i]!);
  for (const { index, command } of plan.commands) {
    const blockId = ids[index];
    if (blockId) typeWhenReady(blockId, command, deps);
  }
  deps.presets.getState().recordRecent({ ...config, n: plan.n });
  return ids;
}
