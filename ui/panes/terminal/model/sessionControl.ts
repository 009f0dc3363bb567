// A terminal session's own calls of the native side: its size, and holding
// back its output while the page cannot keep up with it. The program's root
// makes one over the pty commands, a test one of its own.

export interface SessionControl {
  resize(ptyId: string, cols: number, rows: number): Promise<unknown>;
  pause(ptyId: string): Promise<unknown>;
  resume(ptyId: string): Promise<unknown>;
}
