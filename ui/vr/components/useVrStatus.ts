// The headset status for the life of the main view: `vr_status` once (its
// answer kept unless an event brought a newer probe meanwhile), then every
// "vr:status" event replaces it.

import { useEffect } from 'react';
import { invoke, listen } from '../../ipc';
import { readVrStatus, takesInitialAnswer, VR_STATUS_EVENT, type VrStore } from '../model/vrStore';

export function useVrStatus(vrStore: VrStore): void {
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | null = null;
    listen<unknown>(VR_STATUS_EVENT, (e) => {
      const status = readVrStatus(e.payload);
      if (status) vrStore.getState().setStatus(status);
    }).then((u) => (live ? (unlisten = u) : u()), () => {});
    invoke<unknown>('vr_status').then((answer) => {
      const status = readVrStatus(answer);
      if (live && status && takesInitialAnswer(vrStore.getState().status, status)) vrStore.getState().setStatus(status);
    }, (e) => console.warn('vr_status failed', e));
    return () => {
      live = false;
      unlisten?.();
    };
  }, [vrStore]);
}
