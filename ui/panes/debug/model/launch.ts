// The pieces of a launch the debugger pane builds: the program's arguments,
// the folder it runs in, the protocol's initialize and launch arguments,
// and the breakpoint table kept in the block.

export interface AdapterInfo { kind: string; command: string; args: string[]; transport?: string; source: string }

// Split at runs of white space; quotes are not interpreted.
export const splitArgs = (text: string): string[] => text.trim().split(/\s+/).filter(Boolean);

// The folder that holds the program: "/usr/bin/prog" → "/usr/bin",
// "/prog" → "/", "C:\prog.exe" → "C:\"; a bare name has none (null), so
// the adapter runs it in the program's own working folder.
export function programFolder(program: string): string | null {
  const trimmed = program.replace(/[/\\]+$/, '');
  const cut = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  if (cut < 0) return null;
  const folder = trimmed.slice(0, cut);
  if (folder === '' || /^[A-Za-z]:$/.test(folder)) return trimmed.slice(0, cut + 1);
  return folder;
}

export const nameOfProgram = (program: string): string => {
  const trimmed = program.replace(/[/\\]+$/, '');
  return trimmed.slice(Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\')) + 1) || program;
};

export function initializeArguments(adapter: AdapterInfo) {
  return {
    clientID: 'zarn',
    clientName: 'Zarn',
    adapterID: adapter.kind,
    locale: 'en',
    linesStartAt1: true,
    columnsStartAt1: true,
    pathFormat: 'path',
    supportsRunInTerminalRequest: false,
  };
}

export function launchArguments(adapter: AdapterInfo, program: string, argText: string, cwd: string | null) {
  return {
    name: 'Zarn Launch',
    type: adapter.kind,
    request: 'launch',
    program,
    args: splitArgs(argText),
    cwd,
    stopOnEntry: false,
  };
}

export type Breakpoints = Record<string, number[]>;

// Reads the block's field: anything that is not a table of line lists
// counts as none.
export function breakpointsOf(value: unknown): Breakpoints {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
  const table: Breakpoints = {};
  for (const [path, lines] of Object.entries(value as Record<string, unknown>)) {
    if (!Array.isArray(lines)) continue;
    const valid = lines.filter((l): l is number => Number.isInteger(l) && l > 0);
    if (valid.length) table[path] = [...new Set(valid)].sort((a, b) => a - b);
  }
  return table;
}

// Adds or removes a line; lines stay ascending and a file without lines
// leaves the table.
export function toggleBreakpoint(table: Breakpoints, path: string, line: number): Breakpoints {
  const lines = table[path] ?? [];
  const next = lines.includes(line) ? lines.filter((l) => l !== line) : [...lines, line].sort((a, b) => a - b);
  if (next.length) return { ...table, [path]: next };  // a known file keeps its place
  const { [path]: _gone, ...rest } = table;
  return rest;
}
