// The program's start-up marks: told through the IPC bridge, drawn frames
// from the page's own animation frames. A failed tell changes nothing.

import { invoke } from '../ipc';
import { createStartupMarks } from './model/startupMarks';

export const startupMarks = createStartupMarks(
  (stage) => void invoke('startup_mark', { stage }).catch(() => {}),
  (run) => void requestAnimationFrame(() => run()),
);
