// One rule makes every workspace, node and block id, so an id alone is
// unique across all workspaces: a random v4 UUID where the page offers one,
// else random base-36 digits followed by the time in base 36.

export type IdSource = () => string;

export const newId: IdSource = () => {
  const c = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return Math.random().toString(36).slice(2) + Date.now().toString(36);
};
