// Application-level plugin commands: the version, the web view's zoom,
// restarting the program, the deep link it was started with, and the
// native folder/file picker.

import { invoke } from './core';
import type { OpenDialogOptions } from './dialogOptions';

export const getVersion = (): Promise<string> => invoke<string>('plugin:app|version');

export const setWebviewZoom = (value: number): Promise<void> =>
  invoke<void>('plugin:webview|set_webview_zoom', { value });

export const relaunch = (): Promise<void> => invoke<void>('plugin:process|restart');

// The deep-link URLs the program was opened with (null when none).
export const getCurrent = (): Promise<string[] | null> =>
  invoke<string[] | null>('plugin:deep-link|get_current');

export type { DialogFilter, OpenDialogOptions } from './dialogOptions';

// One path, a list when `multiple`, or null when the user cancelled.
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options });
}
