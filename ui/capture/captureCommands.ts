// The two ways a capture starts: a screen capture to cut a region from
// (Ctrl+Shift+4), and the clipboard's image straight to the terminal picker
// (the palette's "Paste clipboard image"). Errors end as toasts.

import { errorText, invoke } from '../ipc';
import type { PushToast } from '../base/model/toasts';
import { isCapture, type Capture, type CaptureStore } from './model/captureStore';

export async function captureScreenRegion(captureStore: CaptureStore, pushToast: PushToast): Promise<void> {
  try {
    const shot = await invoke<Capture>('screenshot_full');
    if (!isCapture(shot)) throw new Error('the capture answered no image');
    captureStore.getState().beginSelect(shot);
  } catch (e) {
    pushToast(`Screenshot failed: ${errorText(e)}`, 'error');
  }
}

export async function pasteClipboardImageToPicker(captureStore: CaptureStore, pushToast: PushToast): Promise<void> {
  try {
    const shot = await invoke<Capture | null>('clipboard_image');
    if (!shot) return void pushToast('No image in the clipboard to paste', 'info');
    if (!isCapture(shot)) throw new Error('the clipboard answered no image');
    captureStore.getState().pick(shot);
  } catch (e) {
    pushToast(`Clipboard paste failed: ${errorText(e)}`, 'error');
  }
}
