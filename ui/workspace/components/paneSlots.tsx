// The places in the pane frame that other parts of the interface fill: the
// body of each pane kind, the launcher the header opens (swap or new pane)
// and the extra badges of a terminal header. Until a kind registers its
// body, the frame shows an empty body; until a launcher registers, the
// header's launcher buttons open nothing; until a start screen registers,
// an empty workspace shows nothing. The launcher and the start screen may
// load their code when first drawn; each is drawn in a boundary of its own.

import { Suspense, type ComponentType, type ReactNode } from 'react';
import type { Block, BlockKind, SplitDirection } from '../model/types';
import type { LauncherPick } from '../model/launcherPick';

export interface PaneBodyProps { block: Block; nodeId: string; magnified: boolean; active: boolean }

export type LauncherMode = { mode: 'swap' } | { mode: 'new'; direction: SplitDirection };

export interface PaneLauncherProps {
  block: Block;
  anchor: DOMRect;
  request: LauncherMode;
  onPick(pick: LauncherPick): void;
  onClose(): void;
}

// What an empty workspace shows in place of its panes.
export interface EmptyWorkspaceProps { workspaceId: string }

// Module-level on purpose: the slots hold code, filled once as the features'
// modules load, and no page state.
const bodies = new Map<BlockKind, ComponentType<PaneBodyProps>>();
let launcher: ComponentType<PaneLauncherProps> | null = null;
let headerBadges: ComponentType<{ block: Block }> | null = null;
let emptyWorkspace: ComponentType<EmptyWorkspaceProps> | null = null;

export const registerPaneBody = (kind: BlockKind, body: ComponentType<PaneBodyProps>): void => void bodies.set(kind, body);
export const paneBodyOf = (kind: BlockKind): ComponentType<PaneBodyProps> | undefined => bodies.get(kind);
export const registerPaneLauncher = (component: ComponentType<PaneLauncherProps> | null): void => { launcher = component; };
export const paneLauncher = (): ComponentType<PaneLauncherProps> | null => launcher;
export const registerHeaderBadges = (component: ComponentType<{ block: Block }> | null): void => { headerBadges = component; };
export const headerBadgesComponent = (): ComponentType<{ block: Block }> | null => headerBadges;

export const registerEmptyWorkspace = (component: ComponentType<EmptyWorkspaceProps> | null): void => { emptyWorkspace = component; };
export const emptyWorkspaceComponent = (): ComponentType<EmptyWorkspaceProps> | null => emptyWorkspace;

export const LAZY_BODY_LABELS: Partial<Record<BlockKind, string>> = {
  terminal: 'TERMINAL', code: 'CODE EDITOR', console: 'AI CONSOLE', debug: 'DEBUGGER', extension: 'EXTENSION',
};

export function BodySpinner({ label }: { label: string }) {
  return <div className="zarn-body-spinner" role="status"><span className="zarn-spinner" aria-hidden="true" />{label}</div>;
}

// The kinds that load on demand show a spinner with their name meanwhile.
export function PaneBody(props: PaneBodyProps): ReactNode {
  const Body = paneBodyOf(props.block.kind);
  if (!Body) return null;
  const label = LAZY_BODY_LABELS[props.block.kind];
  if (!label) return <Body {...props} />;
  return <Suspense fallback={<BodySpinner label={label} />}><Body {...props} /></Suspense>;
}
