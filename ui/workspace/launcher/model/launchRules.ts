// What the launch form hands back: a WSL terminal or a terminal of the user's shell
// for the agent, in the chosen folder, with the chosen model backend's
// environment. Folders from the WSL side ("/…") are turned into Windows
// paths only on a Windows host; on Linux they are already the host's own.

import { LOCAL_SHELL_KIND } from '../../model/localShells';
import { agentName, isProviderBlocked, providerEnv, type HarnessInfo, type ProviderSettings } from '../../../base/model/agentClis';
import type { LauncherPick } from '../../model/launcherPick';
import { hostPlatform } from '../../../base/model/host';

export const isWindowsHost = (): boolean => /^Win/i.test(hostPlatform());

// A "/…" folder as the host sees it: /mnt/<letter>/rest is that drive, any
// other folder lies in the distribution's share.
export function hostFolder(folder: string, distro: string, windowsHost: boolean): string {
  if (!windowsHost || !folder.startsWith('/')) return folder;
  const drive = /^\/mnt\/([a-zA-Z])(?:\/(.*))?$/.exec(folder);
  if (drive) return `${drive[1]!.toUpperCase()}:\\${(drive[2] ?? '').replace(/\//g, '\\')}`;
  return `\\\\wsl.localhost\\${distro}${folder.replace(/\//g, '\\')}`;
}

// The agent runs inside WSL only where WSL has it: when the host cannot
// start it, or when the folder is a WSL one. Without WSL (Linux) it never does.
export function isWslMode(harness: Pick<HarnessInfo, 'windows' | 'wsl'>, folder: string): boolean {
  return harness.wsl && (!harness.windows || folder.startsWith('/'));
}

export interface LaunchChoice {
  harness: HarnessInfo;
  folder: string;
  dangerous: boolean;
  // The chosen model backend's id; empty for the agent's own default.
  provider: string;
}

export interface LaunchContext {
  paneDistro?: string;
  defaultDistro: string;
  settings: ProviderSettings;
  windowsHost: boolean;
}

// The launch button is off while the backend chosen for a host agent cannot
// work (no key, or no address where one is needed).
export function launchBlocked(choice: LaunchChoice, ctx: LaunchContext): boolean {
  return !isWslMode(choice.harness, choice.folder) && isProviderBlocked(choice.provider, ctx.settings);
}

export function agentLaunchPick(choice: LaunchChoice, ctx: LaunchContext): LauncherPick {
  const agent = choice.harness.id;
  const title = agentName(agent) || agent;
  const distro = ctx.paneDistro || ctx.defaultDistro;
  if (isWslMode(choice.harness, choice.folder)) {
    return { type: 'wsl', distro, title, agent, ...(choice.folder ? { cwd: choice.folder } : {}), dangerous: choice.dangerous };
  }
  const cwd = hostFolder(choice.folder, distro, ctx.windowsHost);
  const pick: LauncherPick = { type: 'windows', shell: LOCAL_SHELL_KIND, title, agent, ...(cwd ? { cwd } : {}), dangerous: choice.dangerous };
  if (!choice.provider) return pick;
  const key = ctx.settings.providerKeys[choice.provider] ?? '';
  return { ...pick, env: providerEnv(choice.provider, agent, key, ctx.settings.providerCustomUrl), provider: choice.provider };
}
