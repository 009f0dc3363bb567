// The line that starts a terminal block's agent in a new session. A
// session-capable agent gets a session id of its own, kept in the block so
// a later launch resumes the same conversation.

import type { Block } from '../../../workspace/model/types';

export interface LaunchTable {
  isSessionCapable(agent: string | undefined): boolean;
  launchLine(agent: string | undefined, dangerous: boolean, resume: boolean, sessionId?: string, extraArgs?: readonly string[]): string;
  providerArgs(provider: string | undefined, agent: string | undefined): string[];
}

export interface AgentLaunch {
  line: string;
  // A fresh session id to store in the block before the line is typed.
  newSessionId?: string;
}

export function agentLaunch(block: Block, table: LaunchTable, newUuid: () => string): AgentLaunch {
  const extra = table.providerArgs(block.provider, block.agent);
  const dangerous = block.dangerous === true;
  if (table.isSessionCapable(block.agent)) {
    if (block.agentSessionId) {
      return { line: table.launchLine(block.agent, dangerous, true, block.agentSessionId, extra) };
    }
    const id = newUuid();
    return { line: table.launchLine(block.agent, dangerous, false, id, extra), newSessionId: id };
  }
  return { line: table.launchLine(block.agent, dangerous, block.agentResumable === true, block.agentSessionId, extra) };
}
