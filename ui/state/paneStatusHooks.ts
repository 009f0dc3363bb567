// React bindings of the program's pane status store: a pane reads only its
// own record, so one pane's status change re-renders only what shows that
// pane.

import { useSlice } from '../base/components/useSlice';
import type { PaneStatusRecord } from '../base/model/paneStatusStore';
import { useProgram } from './programContext';

export const usePaneTelemetry = (id: string): PaneStatusRecord | undefined =>
  useSlice(useProgram().paneStatus, (s) => s.byId[id]);
