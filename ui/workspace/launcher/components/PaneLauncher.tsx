// The popup under a pane header that swaps the pane ("↻ SWAP") or adds one
// beside it ("+ NEW"): the OPTIONS and BOOKMARKS tabs and, after an agent
// is picked, its launch form. It asks which agents are installed once, when
// it opens. Escape, a click or a right click outside dismiss it, except
// while the launch form is open.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import type { StoreApi } from 'zustand/vanilla';
import { invoke } from '../../../ipc';
import { useOverlay } from '../../../base/components/useOverlay';
import type { BookmarkState } from '../../../bookmarks/model/bookmarks';
import { groupHarnesses, harnessRecords, type GroupedHarness, type ProviderSettings } from '../../../base/model/agentClis';
import type { LauncherPick } from '../../model/launcherPick';
import type { RectLike } from '../../../base/model/popupPlacement';
import type { SettingsSection } from '../../../base/model/settingsRequest';
import { LAUNCHER_MAX_HEIGHT, LAUNCHER_WIDTH, launcherPlace } from '../model/launcherPlace';
import { BookmarksTab } from './BookmarksTab';
import { LaunchForm } from './LaunchForm';
import { OptionsTab } from './OptionsTab';
import './launcher.css';

export interface PaneLauncherInputs {
  mode: 'new' | 'replace';
  anchor: RectLike | null;
  distros: readonly string[];
  bookmarks: StoreApi<BookmarkState> | null;
  // The pane's folder and distribution when it is a terminal or console.
  paneCwd?: string;
  paneDistro?: string;
  defaultDistro: string;
  settings: StoreApi<ProviderSettings>;
  windowsHost: boolean;
  // Opens the settings at a section: where an agent is installed or a key is added.
  openSettings(section: SettingsSection): void;
  onPick(pick: LauncherPick): void;
  onDismiss(): void;
}

function useInstalledAgents(): GroupedHarness[] {
  const [harnesses, setHarnesses] = useState<GroupedHarness[]>([]);
  useEffect(() => {
    let live = true;
    invoke<unknown>('list_harnesses')
      .then(harnessRecords, (e) => {
        console.warn('list_harnesses failed', e);
        return [];
      })
      .then((records) => { if (live) setHarnesses(groupHarnesses(records)); });
    return () => { live = false; };
  }, []);
  return harnesses;
}

function useDismissUnless(ref: { current: HTMLElement | null }, busy: boolean, onDismiss: () => void): void {
  const state = useRef({ busy, onDismiss });
  state.current = { busy, onDismiss };
  useEffect(() => {
    const outside = (e: Event) => {
      if (state.current.busy) return;
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      state.current.onDismiss();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || state.current.busy) return;
      e.stopPropagation();
      state.current.onDismiss();
    };
    document.addEventListener('mousedown', outside, true);
    document.addEventListener('contextmenu', outside, true);
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('mousedown', outside, true);
      document.removeEventListener('contextmenu', outside, true);
      document.removeEventListener('keydown', onKey, true);
    };
  }, [ref]);
}

function usePlace(ref: { current: HTMLElement | null }, mode: PaneLauncherInputs['mode'], anchor: RectLike | null) {
  const [place, setPlace] = useState(() => launcherPlace(mode, anchor, 0, { width: window.innerWidth, height: window.innerHeight }));
  useLayoutEffect(() => {
    const measure = () => {
      const next = launcherPlace(mode, anchor, ref.current?.offsetHeight ?? 0, { width: window.innerWidth, height: window.innerHeight });
      setPlace((old) => (old.left === next.left && old.top === next.top ? old : next));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  });
  return place;
}

export function PaneLauncher(props: PaneLauncherInputs) {
  const { mode, anchor, distros, bookmarks, defaultDistro, onPick, onDismiss } = props;
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  const [tab, setTab] = useState<'options' | 'bookmarks'>('options');
  const [agent, setAgent] = useState<GroupedHarness | null>(null);
  const harnesses = useInstalledAgents();
  useDismissUnless(ref, agent !== null, onDismiss);
  const place = usePlace(ref, mode, anchor);

  const tabButton = (id: typeof tab, label: string) => (
    <button type="button" role="tab" aria-selected={tab === id} className={`zarn-launcher-tab${tab === id ? ' is-selected' : ''}`}
      onClick={() => setTab(id)}>{label}</button>
  );

  return createPortal(
    <div ref={ref} className="zarn-popup zarn-launcher" role="dialog" aria-label="Pane launcher"
      style={{ left: place.left, top: place.top, width: LAUNCHER_WIDTH, maxHeight: LAUNCHER_MAX_HEIGHT }}>
      {agent
        ? <LaunchForm harness={agent} paneCwd={props.paneCwd} paneDistro={props.paneDistro} defaultDistro={defaultDistro}
          settings={props.settings} windowsHost={props.windowsHost} openSettings={props.openSettings} onBack={() => setAgent(null)} onPick={onPick} onDismiss={onDismiss} />
        : (
          <>
            <div className="zarn-launcher-head">
              <span className="zarn-popup-title">{mode === 'replace' ? '↻ SWAP' : '+ NEW'}</span>
              <div role="tablist" className="zarn-launcher-tabs">
                {tabButton('options', 'OPTIONS')}
                {tabButton('bookmarks', 'BOOKMARKS')}
              </div>
            </div>
            {tab === 'options'
              ? <OptionsTab harnesses={harnesses} distros={distros} windowsHost={props.windowsHost} openSettings={props.openSettings} onAgent={setAgent} onPick={onPick}
                onDismiss={onDismiss} />
              : bookmarks && <BookmarksTab store={bookmarks} defaultDistro={defaultDistro} onPick={onPick} onDismiss={onDismiss} />}
          </>
        )}
    </div>,
    document.body,
  );
}
