// The terminal header's git badges: "⎇ branch" opens the git manager panel
// on the pane's folder, "⚙ build" types a configure-and-build line into the
// pane's session. Both poll only while the pane's workspace is shown.

import type { MouseEvent } from 'react';
import { errorText, invoke } from '../../ipc';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { useWorkspaceEnv } from '../../workspace/components/workspaceContext';
import { activeOf, workspaceOfBlock } from '../../workspace/model/workspaceStore';
import type { Block } from '../../workspace/model/types';
import type { TerminalRegistry } from '../../base/model/terminalRegistry';
import { buildLineFor } from '../model/buildLine';
import { useBranch, useCmakeProject } from './gitHooks';
import './git.css';

// The program the session really runs, as the terminal list names it.
async function programOf(terminals: TerminalRegistry, blockId: string, ptyId: string): Promise<string | undefined> {
  const known = terminals.programOf(blockId);
  if (known) return known;
  const list = await invoke<{ id: string; program?: string }[]>('pty_list').catch(() => []);
  return Array.isArray(list) ? list.find((s) => s.id === ptyId)?.program : undefined;
}

const own = (e: MouseEvent) => e.stopPropagation();

export function GitBadges({ block }: { block: Block }) {
  const { gitManagerStore, typing, terminals } = useProgram();
  const { workspaces } = useWorkspaceEnv();
  const shown = useSlice(workspaces, (s) => workspaceOfBlock(s.workspaces, block.id)?.id === activeOf(s).id);
  const { id, cwd, shell, distro, ptyId } = block;
  const branch = useBranch(cwd, shell, distro, shown);
  const cmake = useCmakeProject(cwd, shell, distro, shown);

  const openPanel = (e: MouseEvent) => {
    e.stopPropagation();
    if (!cwd || !branch) return;
    gitManagerStore.getState().open({ blockId: id, cwd, shell: shell ?? 'pwsh', distro, branch });
  };
  const build = (e: MouseEvent) => {
    e.stopPropagation();
    if (!ptyId) return;
    void programOf(terminals, id, ptyId).then((program) => typing.typeIntoSession(ptyId, `${buildLineFor(program)}\r`))
      .catch((err) => console.error(`build line not typed: ${errorText(err)}`));
  };

  return (
    <>
      {cwd && branch && (
        <button type="button" className="zarn-git-badge" title={`git: ${branch} — open Git Manager`}
          onMouseDown={own} onClick={openPanel}>
          <span aria-hidden="true">⎇</span><span className="zarn-git-badge-text">{branch}</span>
        </button>
      )}
      {cmake && ptyId && (
        <button type="button" className="zarn-git-badge is-build" title="CMake project — run configure + build in this terminal"
          onMouseDown={own} onClick={build}>
          <span aria-hidden="true">⚙</span><span>build</span>
        </button>
      )}
    </>
  );
}
