// The harness section's rows: the answer of `list_harnesses` grouped as the
// launcher groups it, and what each row offers (install, sign in, nothing).

import {
  agentCli, groupHarnesses, isInstallable, type GroupedHarness, type HarnessGroup, type HarnessInfo,
} from '../../base/model/agentClis';

export const GROUP_LABELS: Record<HarnessGroup, string> = {
  ready: 'Ready',
  installed: 'Installed · sign in',
  available: 'Available to install',
};

export type HarnessAction =
  | { kind: 'install'; title: string }
  | { kind: 'signed-in' }
  | { kind: 'sign-in' }
  | { kind: 'none' }
  | { kind: 'not-found' };

export interface HarnessRow extends GroupedHarness {
  name: string;
  found: boolean;
  deprecation?: string;
  action: HarnessAction;
}

export function harnessAction(info: HarnessInfo): HarnessAction {
  const cli = agentCli(info.id);
  const found = info.windows || info.wsl;
  if (!found) {
    if (!isInstallable(info.id)) return { kind: 'not-found' };
    return { kind: 'install', title: `Install via npm${cli?.npmPackage ? ` (${cli.npmPackage})` : ''}` };
  }
  if (cli?.signIn === 'oauth') return info.authed ? { kind: 'signed-in' } : { kind: 'sign-in' };
  return { kind: 'none' };
}

export interface HarnessGroupRows { group: HarnessGroup; label: string; rows: HarnessRow[] }

// Non-empty groups in order, rows sorted within.
export function harnessGroups(infos: readonly HarnessInfo[]): HarnessGroupRows[] {
  const rows: HarnessRow[] = groupHarnesses(infos).map((info) => {
    const cli = agentCli(info.id);
    const row: HarnessRow = { ...info, name: cli?.name ?? info.id, found: info.windows || info.wsl, action: harnessAction(info) };
    if (cli?.deprecation) row.deprecation = cli.deprecation;
    return row;
  });
  return (['ready', 'installed', 'available'] as const)
    .map((group) => ({ group, label: GROUP_LABELS[group], rows: rows.filter((r) => r.group === group) }))
    .filter((g) => g.rows.length > 0);
}
