// What the main view's first render needs from the native side, asked by the
// entry chunk while the main view's chunk still loads: the live terminal
// sessions the session restore matches the stored panes against.

import { invoke } from '../ipc';
import { earlyOnce } from './model/earlyAnswer';

export const liveSessionsAtStart = earlyOnce(() => invoke<{ id: string }[]>('pty_list'));
