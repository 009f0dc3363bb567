// The body of a terminal pane: the widget (built and joined to its session
// by mountTerminal), the label while it starts or after it failed, and the
// git branch chip. Polls for the agent running in it while its workspace
// is the one shown.

import { useEffect, useRef, useState } from 'react';
import { useSlice } from '../../../base/components/useSlice';
import { activeOf } from '../../../workspace/model/workspaceStore';
import { workspaceOfBlock } from '../../../workspace/model/workspaceStore';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';
import type { PaneBodyProps } from '../../../workspace/components/paneSlots';
import { useProgram } from '../../../state/programContext';
import { mountTerminal, type MountedTerminal, type TerminalPhase } from './mountTerminal';
import { useAgentDetection, useDocumentVisible } from './terminalPaneHooks';
import { usePolled } from '../../../base/components/usePolled';
import './terminal.css';

export function TerminalPane({ block, active }: PaneBodyProps) {
  const { workspaces } = useWorkspaceEnv();
  const { themeStore, shortcutStore, paneStatus, typing, typeAhead, sessionControl, capture, branchPoller, toasts, terminals } = useProgram();
  const element = useRef<HTMLDivElement>(null);
  const mounted = useRef<MountedTerminal | null>(null);
  const activeRef = useRef(active);
  activeRef.current = active;
  const [phase, setPhase] = useState<TerminalPhase>('spawning');
  const workspaceShown = useSlice(workspaces, (s) => workspaceOfBlock(s.workspaces, block.id)?.id === activeOf(s).id);
  const visible = useDocumentVisible();

  useEffect(() => {
    const terminal = mountTerminal(element.current!, {
      blockId: block.id, workspaces, theme: themeStore, shortcuts: shortcutStore, paneStatus, typing, typeAhead, sessionControl, pasteImage: capture.pasteImage,
      toasts, terminals, isActive: () => activeRef.current, onPhase: setPhase,
    });
    mounted.current = terminal;
    return () => {
      mounted.current = null;
      terminal.dispose();
    };
    // The widget is built once per block; everything else it reads live.
  }, [block.id, workspaces, themeStore, shortcutStore, paneStatus, typing, typeAhead, sessionControl, capture, toasts, terminals]);

  useEffect(() => {
    if (active) mounted.current?.activate();
  }, [active]);
  useEffect(() => {
    if (workspaceShown && visible) mounted.current?.refresh();
  }, [workspaceShown, visible]);

  useAgentDetection(workspaces, block, workspaceShown && visible);
  const branch = usePolled(branchPoller, null, block.cwd, block.shell, block.distro, phase === 'ready' && workspaceShown);

  return (
    <div className="zarn-terminal-pane">
      <div className="zarn-terminal-host" ref={element} />
      {phase !== 'ready' && <div className="zarn-terminal-phase">{phase === 'spawning' ? 'SPAWNING…' : 'FAILED'}</div>}
      {phase === 'ready' && branch && (
        <span className="zarn-git-branch" title={`git branch: ${branch}`}>⎇ {branch}</span>
      )}
    </div>
  );
}

