// The debug console's lines: the newest 500 are kept.

export type ConsoleKind = 'info' | 'out' | 'err';
export interface ConsoleLine { id: number; text: string; kind: ConsoleKind }

export const CONSOLE_LIMIT = 500;

export function appendLines(lines: readonly ConsoleLine[], added: readonly ConsoleLine[], limit = CONSOLE_LIMIT): ConsoleLine[] {
  const all = lines.concat(added);
  return all.length > limit ? all.slice(all.length - limit) : all;
}
