// The two header rows of a pane frame. Row one: the terminal's pill (or the
// origin tag and title of other kinds), the status chip and the buttons.
// Row two: where the pane is, the terminal's badges, its origin label and
// token meter. Status and telemetry are read by the small parts that show
// them, so a status change never re-renders the header itself.

import type { MouseEvent, ReactNode } from 'react';
import { invoke } from '../../ipc';
import { errorText } from '../../ipc';
import { useProgram } from '../../state/programContext';
import { hasAgent } from '../../base/model/agentClis';
import {
  locationText, ORIGIN_TAGS, originLabel, paneOrigin, paneTitle, pillColors, tokenMeter,
} from '../model/paneLook';
import type { Block } from '../model/types';
import type { Enlistment } from '../model/enlist';
import { usePaneTelemetry } from '../../state/paneStatusHooks';
import { headerBadgesComponent } from './paneSlots';
import { StatusChip, StatusLine } from './StatusChip';

export interface HeaderActions {
  onPill(anchor: DOMRect): void;
  onPillColor(x: number, y: number): void;
  onMore(anchor: DOMRect): void;
  onToggleMaximize(): void;
  onSplit(direction: 'horizontal' | 'vertical', anchor: DOMRect): void;
  onClose(): void;
}

const rectOf = (e: MouseEvent) => (e.currentTarget as HTMLElement).getBoundingClientRect();

function OriginTag({ block }: { block: Block }) {
  const tag = ORIGIN_TAGS[paneOrigin(block)];
  return (
    <span className="zarn-origin-tag" style={{ color: tag.color, borderColor: `${tag.color}80`, background: `${tag.color}1a` }}>
      <span className="zarn-status-dot" style={{ background: tag.color }} />{tag.label}
    </span>
  );
}

function Pill({ block, actions }: { block: Block; actions: HeaderActions }) {
  const title = paneTitle(block);
  const tag = ORIGIN_TAGS[paneOrigin(block)];
  const style = block.color ? pillColors(block.color) : { color: tag.color, background: `${tag.color}1a`, borderColor: `${tag.color}80` };
  return (
    <button type="button" className="zarn-pane-pill" style={style}
      title={`${title} — click to swap this pane · right-click to set a color`}
      onClick={(e) => actions.onPill(rectOf(e))}
      onContextMenu={(e) => { e.preventDefault(); e.stopPropagation(); actions.onPillColor(e.clientX, e.clientY); }}>
      <span className="zarn-status-dot" style={{ background: style.color }} />{title}
    </button>
  );
}

function TokenMeter({ blockId }: { blockId: string }) {
  const record = usePaneTelemetry(blockId);
  if (record?.tokens === undefined) return null;
  const meter = tokenMeter(record.tokens, record.tokenLimit);
  return (
    <span className={`zarn-token-meter${meter.warn ? ' is-warn' : ''}`} title={meter.tooltip}>
      <span className="zarn-token-bar"><span className="zarn-token-fill" style={{ width: `${meter.fillPercent}%` }} /></span>
      <span className="zarn-token-count">{meter.text}</span>
    </span>
  );
}

function ModelSuffix({ blockId }: { blockId: string }) {
  const model = usePaneTelemetry(blockId)?.agentModel;
  return model ? <>{` · ${model}`}</> : null;
}

function Location({ block }: { block: Block }) {
  const { pushToast } = useProgram();
  const text = locationText(block);
  if (block.kind === 'terminal' && block.cwd) {
    const cwd = block.cwd;
    const openFolder = () => {
      invoke('open_path', { path: cwd, shell: block.shell ?? '', distro: block.distro })
        .catch((e) => pushToast(`Couldn't open folder: ${errorText(e)}`, 'error'));
    };
    return (
      <button type="button" className="zarn-pane-location is-folder" title={`${cwd}\nOpen in file manager`} onClick={openFolder}>
        <svg width="11" height="9" viewBox="0 0 11 9" aria-hidden="true" fill="none" stroke="currentColor">
          <path d="M0.5 1.5v6.5h10v-5.5h-5l-1-1.5h-4z" />
        </svg>{cwd}
      </button>
    );
  }
  return <span className="zarn-pane-location" title={text}>{text}</span>;
}

export interface PaneHeaderProps {
  block: Block;
  magnified: boolean;
  enlistment: Enlistment;
  actions: HeaderActions;
  onEnlisted(anchor: DOMRect): void;
  onDragStart(e: MouseEvent): void;
}

export function PaneHeader({ block, magnified, enlistment, actions, onEnlisted, onDragStart }: PaneHeaderProps) {
  const terminal = block.kind === 'terminal';
  const Badges = terminal ? headerBadgesComponent() : null;
  const agentDot = hasAgent(block.agent) ? 'rgb(var(--accent-magenta))' : ORIGIN_TAGS[paneOrigin(block)].color;
  let enlistedButton: ReactNode = null;
  if (terminal && enlistment.enlisted) {
    enlistedButton = (
      <button type="button" className="zarn-pane-button is-on"
        title={enlistment.fleetOnly ? 'Enlisted in the Fleet — click to manage' : 'Enlisted worker (task queue) — click to manage'}
        onClick={(e) => onEnlisted(rectOf(e))}>⛓</button>
    );
  }
  return (
    <div className="zarn-pane-header" onMouseDown={onDragStart}>
      <StatusLine blockId={block.id} fallback={block.status} />
      <div className="zarn-pane-row">
        {terminal
          ? <Pill block={block} actions={actions} />
          : <><OriginTag block={block} /><span className="zarn-pane-title">{block.title}</span></>}
        <span className="zarn-pane-fill" />
        <StatusChip blockId={block.id} fallback={block.status} fallbackSince={block.statusSince} />
        <button type="button" className="zarn-pane-button" title="More… (bookmark, swap, enlist, color, magnify)"
          onClick={(e) => actions.onMore(rectOf(e))}>⋯</button>
        {enlistedButton}
        <button type="button" className="zarn-pane-button" title={magnified ? 'Restore size' : 'Maximize block'}
          onClick={actions.onToggleMaximize}>{magnified ? '⤡' : '⤢'}</button>
        <button type="button" className="zarn-pane-button" title="Split right" onClick={(e) => actions.onSplit('horizontal', rectOf(e))}>◫</button>
        <button type="button" className="zarn-pane-button" title="Split down" onClick={(e) => actions.onSplit('vertical', rectOf(e))}>⊟</button>
        <button type="button" className="zarn-pane-button is-close" title="Close block" onClick={actions.onClose}>×</button>
      </div>
      <div className="zarn-pane-row is-second">
        <Location block={block} />
        {Badges && <Badges block={block} />}
        <span className="zarn-pane-fill" />
        {terminal && (
          <span className="zarn-pane-origin">
            <span className="zarn-status-dot" style={{ background: agentDot }} />
            {originLabel(block)}<ModelSuffix blockId={block.id} />
          </span>
        )}
        {terminal && <TokenMeter blockId={block.id} />}
      </div>
    </div>
  );
}
