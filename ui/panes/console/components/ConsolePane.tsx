// The AI console: a terminal that drives one agent CLI, the file it talks
// about (following the code editor's active file unless pinned) and the ask
// box that types a question, prefixed with the file's reference.

import { useEffect, useState, type KeyboardEvent } from 'react';
import { errorText, invoke } from '../../../ipc';
import { useSlice } from '../../../base/components/useSlice';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';
import { useProgram } from '../../../state/programContext';
import type { PaneBodyProps } from '../../../workspace/components/paneSlots';
import { harnessRecords, type HarnessInfo } from '../../../base/model/agentClis';
import { lastPathSegment } from '../../../workspace/model/paneLook';
import { TerminalPane } from '../../terminal/components/TerminalPane';
import { agentChipText, agentWord } from '../model/harnessMenu';
import { shellPathText } from '../../../base/model/shellPathText';
import { attachedFile, isWslConsole, questionData, questionPrefix } from '../model/question';
import { AgentChip } from './AgentChip';
import './console.css';

const sameAgent = (a: string | undefined, b: string | undefined) => (a ?? 'none') === (b ?? 'none');

export default function ConsolePane(props: PaneBodyProps) {
  const { block } = props;
  const { workspaces, typing } = useWorkspaceEnv();
  const { activeFileStore, terminals, pushToast } = useProgram();
  const activePath = useSlice(activeFileStore, (s) => s.activeFile?.path);
  const [restart, setRestart] = useState(0);
  const [harnesses, setHarnesses] = useState<HarnessInfo[] | null>(null);
  const [question, setQuestion] = useState('');
  const file = attachedFile(block, activePath);
  const update = (patch: Parameters<ReturnType<typeof workspaces.getState>['updateBlock']>[1]) =>
    workspaces.getState().updateBlock(block.id, patch);

  useEffect(() => {
    let live = true;
    invoke('list_harnesses').then((answer) => { if (live) setHarnesses(harnessRecords(answer)); }, () => {});
    return () => { live = false; };
  }, []);
  useEffect(() => {
    if (!block.contextPinned && activePath && activePath !== block.contextFile) update({ contextFile: activePath });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activePath, block.contextPinned, block.contextFile]);

  const pickAgent = async (agent: string) => {
    if (sameAgent(agent, block.agent) && block.ptyId) return;
    if (block.ptyId) await invoke('pty_kill', { id: block.ptyId }).catch(() => {});
    update({ agent, ptyId: undefined, agentSessionId: undefined, agentResumable: false });
    setRestart((n) => n + 1);
  };

  const send = () => {
    const current = workspaces.getState().workspaces.flatMap((w) => Object.values(w.blocks)).find((b) => b.id === block.id) ?? block;
    const data = questionData(current, file, question, terminals.programOf(block.id));
    if (data === null) return;
    if (!current.ptyId) return void pushToast("Console isn't ready yet", 'info');
    // The question stays in the box until the terminal took it.
    const sent = question;
    typing.typeIntoSession(current.ptyId, data).then(
      () => setQuestion((now) => (now === sent ? '' : now)),
      (e: unknown) => pushToast(`Question not sent: ${errorText(e) || 'the terminal refused it'}`, 'error'),
    );
  };
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      send();
    }
  };

  const name = file ? lastPathSegment(file) : '';
  const prefix = file ? questionPrefix(block.agent, shellPathText(file, terminals.programOf(block.id), isWslConsole(block))) : '';
  return (
    <div className="zarn-console">
      <div className="zarn-console-header">
        <AgentChip agent={block.agent} infos={harnesses} onPick={(a) => void pickAgent(a)} />
        {file
          ? (
            <button type="button" className={`zarn-console-file${block.contextPinned ? ' is-pinned' : ''}`}
              title={`${file}\n${block.contextPinned ? 'Pinned — click to follow the editor again' : "Following the editor's open file — click to pin"}`}
              onClick={() => update(block.contextPinned ? { contextPinned: false } : { contextPinned: true, contextFile: file })}>
              {block.contextPinned ? '📌' : '📎'} {name}
            </button>
          )
          : <span className="zarn-console-nofile">no file attached</span>}
        <span className="zarn-pane-fill" />
        <span className="zarn-console-label">AI CONSOLE</span>
      </div>
      <div className="zarn-console-terminal">
        <TerminalPane key={`${block.id}:${restart}`} {...props} />
      </div>
      <div className="zarn-console-ask">
        <div className="zarn-console-ask-line">
          ✦ ASK {agentChipText(block.agent)}{' '}
          {file ? <>about <b>{name}</b></> : '— open & focus a file in a Code pane to attach it as context'}
        </div>
        <div className="zarn-console-ask-row">
          <textarea className="zarn-console-input" rows={2} value={question} onChange={(e) => setQuestion(e.target.value)} onKeyDown={onKey}
            placeholder={file
              ? `Type your question about ${name}…  (Enter to send · Shift+Enter for a newline)`
              : `Type your question for ${agentWord(block.agent)}…  (Enter to send)`} />
          <button type="button" className="zarn-console-send" disabled={!question.trim()} onClick={send}
            title="Send your question (the attached file is prepended automatically)">SEND ➤</button>
        </div>
        {file && <div className="zarn-console-sends">sends: {prefix.trimEnd()} {'{your question}'}</div>}
      </div>
    </div>
  );
}
