// The requirement prefix of a fleet text: "@agent" and "#shell" tokens, each
// followed by white space, before the task itself ("@claude #wsl fix the
// tests"). The first token that names nothing known stops the parsing and
// stays part of the text.

import { agentCli } from '../../base/model/agentClis';
import { FLEET_SHELLS, type FleetShell, type TaskFilter } from './task';

export interface ParsedFleetText {
  filter?: TaskFilter;
  lines: string[];
}

const TOKEN = /^([@#])([A-Za-z0-9_-]+)\s+/;

export function parseFilterPrefix(text: string): ParsedFleetText {
  let rest = text.replace(/^\s+/, '');
  const filter: TaskFilter = {};
  for (;;) {
    const m = TOKEN.exec(rest);
    if (!m) break;
    const name = m[2]!;
    const agent = name.toLowerCase();
    if (m[1] === '@' && agentCli(agent)) filter.agent = agent;
    else if (m[1] === '#' && (FLEET_SHELLS as readonly string[]).includes(name)) filter.shell = name as FleetShell;
    else break;
    rest = rest.slice(m[0].length);
  }
  const lines = rest.split(/\r?\n/).map((l) => l.trim()).filter((l) => l !== '');
  return filter.agent || filter.shell ? { filter, lines } : { lines };
}
