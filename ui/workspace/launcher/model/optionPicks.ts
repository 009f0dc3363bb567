// The launcher's fixed entries and the picks they make: the local shells, WSL
// distributions, web and tool panes, a program to run, and bookmarks.

import { LOCAL_SHELL_KIND, type LocalShells } from '../../model/localShells';
import type { OpenDialogOptions } from '../../../ipc/dialogOptions';
import type { Bookmark } from '../../../bookmarks/model/bookmarks';
import type { LauncherPick } from '../../model/launcherPick';
import { SEARCH_START_PAGE } from '../../../base/model/serviceAddresses';

export interface OptionEntry { key: string; label: string; line?: string; pick: LauncherPick }

// The user's shell by its program's name, and PowerShell where a real pwsh
// exists. Command Prompt is Windows' own and never offered here.
export function localEntries(shells: Pick<LocalShells, 'local' | 'pwsh'>): OptionEntry[] {
  return [
    { key: 'local', label: shells.local, pick: { type: 'windows', shell: LOCAL_SHELL_KIND, title: shells.local } },
    ...(shells.pwsh ? [{ key: 'pwsh', label: 'PowerShell', pick: { type: 'windows', shell: 'pwsh', title: 'pwsh' } } as OptionEntry] : []),
  ];
}

export const wslEntries = (distros: readonly string[]): OptionEntry[] =>
  distros.map((distro) => ({ key: distro, label: distro, pick: { type: 'wsl', distro, title: distro } }));

export const WEB_ENTRIES: readonly OptionEntry[] = [
  { key: 'web', label: 'Blank tab', pick: { type: 'web', url: SEARCH_START_PAGE, title: 'web' } },
  { key: 'media', label: '▦ Video player', pick: { type: 'media', title: 'video' } },
];

// The tools before and after "▶ Run executable…", which asks for a file
// first.
export const TOOL_ENTRIES: readonly OptionEntry[] = [
  { key: 'tasks', label: '⛓ Task queue', line: 'curated work list workers pull from', pick: { type: 'tasks', title: 'tasks' } },
  { key: 'code', label: '⌨ Code editor', line: 'file explorer + code editor', pick: { type: 'code', title: 'code' } },
  { key: 'debug', label: '🐞 Native debugger', line: 'breakpoints + stepping (CodeLLDB / lldb-dap)', pick: { type: 'debug', title: 'debug' } },
];
export const CONSOLE_ENTRY: OptionEntry = {
  key: 'console', label: '✦ AI console', line: 'ask an AI about the file open in a Code pane', pick: { type: 'console', title: 'console' },
};

// Programs on Linux carry no extension, so the ".exe" filter applies only
// on a Windows host.
export function executableDialog(windowsHost: boolean): OpenDialogOptions {
  return windowsHost ? { multiple: false, filters: [{ name: 'Executable', extensions: ['exe'] }] } : { multiple: false };
}

// The program's own folder is where it runs; a program at the top of a
// file system runs in its root ("/" or "C:\"), not in an empty folder.
export function runExePick(path: string): LauncherPick {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const last = path.slice(cut + 1);
  let cwd = cut >= 0 ? path.slice(0, cut) : '';
  if (cut === 0 || /^[A-Za-z]:$/.test(cwd)) cwd = path.slice(0, cut + 1);
  return { type: 'runexe', program: path, ...(cwd ? { cwd } : {}), title: last || 'exe' };
}

export function bookmarkPick(b: Bookmark, defaultDistro: string): LauncherPick {
  const common = { cwd: b.cwd, title: b.name, agent: b.agent, dangerous: b.dangerous, ...(b.color ? { color: b.color } : {}) };
  if (b.kind === 'wsl') return { type: 'wsl', distro: b.distro || defaultDistro, ...common };
  return { type: 'windows', shell: b.shell || LOCAL_SHELL_KIND, ...common };
}
