// What the console types into its agent's terminal: the attached file's
// reference in the form the agent understands, the question, and the line
// end of the shell. The reference is quoted for the shell that really runs
// in the terminal, whatever kind the block asked for, since the text reaches
// a shell prompt whenever no agent is running.

import { shellPathText } from '../../../base/model/shellPathText';
import type { Block } from '../../../workspace/model/types';
import { runsInWsl } from '../../../workspace/model/localShells';

export function questionPrefix(agent: string | undefined, reference: string | undefined): string {
  if (reference === undefined) return '';
  if (agent === 'claude') return `@${reference} `;
  if (agent === 'aider') return `${reference} `;
  return `Regarding ${reference} — `;
}

export const isWslConsole = (block: Pick<Block, 'shell'>): boolean => runsInWsl(block);

// The text written to the terminal for a question, or null when it is
// blank; `program` is the one the terminal's session started.
export function questionData(
  block: Pick<Block, 'agent' | 'shell'>, file: string | undefined, question: string, program: string | undefined,
): string | null {
  const text = question.trim();
  if (!text) return null;
  const wsl = isWslConsole(block);
  const prefix = questionPrefix(block.agent, file === undefined ? undefined : shellPathText(file, program, wsl));
  return `${prefix}${text}${wsl ? '\n' : '\r'}`;
}

// The file the console talks about: the pinned one, else the editor's
// active file, else the one it last followed.
export function attachedFile(block: Pick<Block, 'contextFile' | 'contextPinned'>, activePath: string | undefined): string | undefined {
  if (block.contextPinned) return block.contextFile;
  return activePath ?? block.contextFile;
}
