// The rows of the console's "HARNESS" menu: every agent found on the search
// path or in WSL, in table order, plus the current agent even when it is
// not found. A failed listing leaves only the current agent.

import { AGENT_CLIS, agentCli, type HarnessInfo } from '../../../base/model/agentClis';

export interface HarnessRow { id: string; name: string; found: boolean; wsl: boolean }

export function harnessMenuRows(infos: readonly HarnessInfo[] | null, current: string | undefined): HarnessRow[] {
  const byId = new Map((infos ?? []).map((i) => [i.id, i]));
  return AGENT_CLIS.flatMap((cli) => {
    if (cli.id === 'none') return [];
    const info = byId.get(cli.id);
    const found = !!info && (info.windows || info.wsl);
    if (!found && cli.id !== current) return [];
    return [{ id: cli.id, name: cli.name, found, wsl: !!info?.wsl && !info.windows }];
  });
}

export const agentChipText = (agent: string | undefined): string => agentCli(agent)?.name.toUpperCase() ?? 'SHELL';
export const agentWord = (agent: string | undefined): string => agentCli(agent)?.name ?? 'shell';
