// The fleet's members across every workspace: status, title, origin,
// workspace, agent, elapsed time and tokens, with "↗" to jump and "×" to
// leave. The command center shows the same list.

import { useTickingNow } from '../../base/components/tickingNow';
import { usePaneTelemetry } from '../../state/paneStatusHooks';
import { agentName, hasAgent } from '../../base/model/agentClis';
import { elapsedText, ORIGIN_TAGS, paneOrigin, paneTitle, statusLook, tokenText } from '../../workspace/model/paneLook';
import type { FleetMember } from '../model/fleetMembers';
import { shellProgram } from '../../workspace/model/localShells';

function MemberRow({ member, onJump, onRemove }: { member: FleetMember; onJump(): void; onRemove(): void }) {
  const { block, workspace } = member;
  const record = usePaneTelemetry(block.id);
  const look = statusLook(record?.status);
  const timed = look.pulse && record?.statusSince !== undefined;
  const now = useTickingNow(timed);
  const origin = ORIGIN_TAGS[paneOrigin(block)];
  return (
    <li className="zarn-fleet-member" data-member-id={block.id} style={{ borderLeftColor: look.color }}>
      <div className="zarn-fleet-member-row">
        <span className={`zarn-worker-dot${look.pulse ? ' is-pulsing' : ''}`} style={{ background: look.color }} />
        <span className="zarn-fleet-member-title">{paneTitle(block)}</span>
        <span className="zarn-origin-tag" style={{ color: origin.color, borderColor: origin.color }}>{origin.label}</span>
        <span className="zarn-fleet-member-ws">{workspace.name}</span>
        <span className="zarn-pane-fill" />
        <button type="button" title="Jump to this pane" onClick={onJump}>↗</button>
        <button type="button" title="Remove from the fleet" onClick={onRemove}>×</button>
      </div>
      <div className="zarn-fleet-member-row is-second">
        <span>{hasAgent(block.agent) ? agentName(block.agent) : shellProgram(block.shell)}</span>
        <span style={{ color: look.color }}>{look.label}{timed ? ` · ${elapsedText(record!.statusSince!, now)}` : ''}</span>
        {record?.tokens !== undefined && (
          <span className="zarn-fleet-tokens">
            <span className="zarn-fleet-token-bar"
              style={{ width: `${record.tokenLimit ? Math.max(4, Math.min(100, (record.tokens / record.tokenLimit) * 100)) : 4}%` }} />
            {tokenText(record.tokens)}
          </span>
        )}
      </div>
    </li>
  );
}

export function FleetMemberList({ members, onJump, onRemove }: {
  members: readonly FleetMember[]; onJump(id: string): void; onRemove(id: string): void;
}) {
  return (
    <div className="zarn-fleet-members">
      <div className="zarn-tasks-label">{`FLEET · ${members.length}`}</div>
      {members.length === 0
        ? <p className="zarn-tasks-hint">No members. Enlist a terminal from any workspace via its ⛓ header picker → ◇ Fleet.</p>
        : (
          <ul>
            {members.map((m) => (
              <MemberRow key={m.block.id} member={m} onJump={() => onJump(m.block.id)} onRemove={() => onRemove(m.block.id)} />
            ))}
          </ul>
        )}
    </div>
  );
}
