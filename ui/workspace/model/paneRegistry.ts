// What pane kinds built elsewhere lend the shared pane frame, by block id:
// a web pane's page capture ("▣ Screenshot page"). Each pane registers
// while it is mounted and removes only its own entry.
//
// And what is asked before panes leave their workspace by the user's close
// or swap, or with their whole workspace: a guard answers false to keep
// them (their edits are unsaved and the user said so). One question covers
// all the panes of one close.

type LeaveGuard = (blockIds: readonly string[]) => boolean;

export type PaneRegistry = ReturnType<typeof createPaneRegistry>;

export function createPaneRegistry() {
  const screenshots = new Map<string, () => void>();
  const leaveGuards = new Set<LeaveGuard>();

  const mayLeaveAll = (blockIds: readonly string[]): boolean =>
    blockIds.length === 0 || [...leaveGuards].every((guard) => guard(blockIds));

  return {
    registerPageScreenshot(blockId: string, run: () => void): () => void {
      screenshots.set(blockId, run);
      return () => {
        if (screenshots.get(blockId) === run) screenshots.delete(blockId);
      };
    },
    screenshotPage(blockId: string): boolean {
      const run = screenshots.get(blockId);
      if (!run) return false;
      run();
      return true;
    },
    addLeaveGuard(guard: LeaveGuard): () => void {
      leaveGuards.add(guard);
      return () => void leaveGuards.delete(guard);
    },
    mayLeaveAll,
    mayLeave: (blockId: string): boolean => mayLeaveAll([blockId]),
    // Whether the workspaces may close with all their panes.
    mayCloseWorkspaces: (workspaces: readonly { blocks: Record<string, unknown> }[]): boolean =>
      mayLeaveAll(workspaces.flatMap((ws) => Object.keys(ws.blocks))),
  };
}

export type MayCloseWorkspaces = PaneRegistry['mayCloseWorkspaces'];
