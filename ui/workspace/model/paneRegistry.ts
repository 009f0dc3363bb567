// What pane kinds built elsewhere lend the shared pane frame, by block id:
// a web pane's page capture ("▣ Screenshot page"). Each pane registers
// while it is mounted and removes only its own entry.

type Registry<T> = Map<string, T>;

function register<T>(registry: Registry<T>, id: string, value: T): () => void {
  registry.set(id, value);
  return () => {
    if (registry.get(id) === value) registry.delete(id);
  };
}

const screenshots: Registry<() => void> = new Map();

export const registerPageScreenshot = (blockId: string, run: () => void) => register(screenshots, blockId, run);

export function screenshotPage(blockId: string): boolean {
  const run = screenshots.get(blockId);
  if (!run) return false;
  run();
  return true;
}

// Asked before panes leave their workspace by the user's close or swap, or
// with their whole workspace: a guard answers false to keep them (their
// edits are unsaved and the user said so). One question covers all the
// panes of one close.
type LeaveGuard = (blockIds: readonly string[]) => boolean;
const leaveGuards = new Set<LeaveGuard>();

export function addLeaveGuard(guard: LeaveGuard): () => void {
  leaveGuards.add(guard);
  return () => void leaveGuards.delete(guard);
}

export const mayLeaveAll = (blockIds: readonly string[]): boolean =>
  blockIds.length === 0 || [...leaveGuards].every((guard) => guard(blockIds));

export const mayLeave = (blockId: string): boolean => mayLeaveAll([blockId]);

// Whether the workspaces may close with all their panes.
export const mayCloseWorkspaces = (workspaces: readonly { blocks: Record<string, unknown> }[]): boolean =>
  mayLeaveAll(workspaces.flatMap((ws) => Object.keys(ws.blocks)));
