// Opens an outside address: the desktop's opener through the native side,
// else a new browsing context without opener; a second failure is ignored.

type Invoke = (cmd: 'open_external', args: { url: string }) => Promise<unknown>;

export async function openAddress(invoke: Invoke, url: string, openWindow: (url: string) => void): Promise<void> {
  try {
    await invoke('open_external', { url });
  } catch {
    try {
      openWindow(url);
    } catch {
      // nothing more to try
    }
  }
}
