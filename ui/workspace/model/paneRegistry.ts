// What pane kinds built elsewhere lend the shared pane frame, by block id:
// a terminal's current selection (the context menu's "Copy") and a web
// pane's page capture ("▣ Screenshot page"). Each pane registers while it
// is mounted and removes only its own entry.

type Registry<T> = Map<string, T>;

function register<T>(registry: Registry<T>, id: string, value: T): () => void {
  registry.set(id, value);
  return () => {
    if (registry.get(id) === value) registry.delete(id);
  };
}

const selections: Registry<() => string> = new Map();
const screenshots: Registry<() => void> = new Map();

export const registerSelectionReader = (blockId: string, read: () => string) => register(selections, blockId, read);
export const registerPageScreenshot = (blockId: string, run: () => void) => register(screenshots, blockId, run);

export const selectionOf = (blockId: string): string => selections.get(blockId)?.() ?? '';

export function screenshotPage(blockId: string): boolean {
  const run = screenshots.get(blockId);
  if (!run) return false;
  run();
  return true;
}

// Asked before a pane leaves its workspace by the user's close or swap: a
// guard answers false to keep the pane (its edits are unsaved and the user
// said so).
type LeaveGuard = (blockId: string) => boolean;
const leaveGuards = new Set<LeaveGuard>();

export function addLeaveGuard(guard: LeaveGuard): () => void {
  leaveGuards.add(guard);
  return () => void leaveGuards.delete(guard);
}

export const mayLeave = (blockId: string): boolean => [...leaveGuards].every((guard) => guard(blockId));
