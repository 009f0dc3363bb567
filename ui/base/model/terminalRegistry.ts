// The terminal widgets of the mounted panes by block id, with the program
// each one's session started. The pane menu's "Copy", the capture and paste
// dialogs and the jump actions read selections and focus panes through it.
// A pane removes only its own entry, so a rebuilt pane that registered
// first keeps its place.

export interface RegisteredTerminal {
  focus(): void;
  getSelection(): string;
  // The widget's whole buffer as lines of text (scrollback and screen).
  bufferText(): string;
  // For the window tests and the benchmark: characters of output taken in
  // since the pane was built, those not parsed yet, keys as if typed, and
  // the moment the next output reaches the page (its performance.now()),
  // and the moment it has been parsed.
  outputLength(): number;
  pendingLength(): number;
  input(data: string): void;
  // A line of the program's own in the pane, such as a command that could
  // not be typed into it.
  notice(text: string): void;
  nextOutputArrived(): Promise<number>;
  nextOutputParsed(): Promise<void>;
  // From now on, keep the text as it is handed to the widget; `recorded`
  // gives all of it since.
  record(): void;
  recorded(): string;
  // The base name of the program the session runs, once known.
  program?: string;
}

// Still module-level: the terminal pane's mount and the capture, console,
// git and wizard code reach it without the program context.
const terminals = new Map<string, RegisteredTerminal>();

export function registerTerminal(blockId: string, terminal: RegisteredTerminal): () => void {
  terminals.set(blockId, terminal);
  return () => {
    if (terminals.get(blockId) === terminal) terminals.delete(blockId);
  };
}

export const terminalOf = (blockId: string): RegisteredTerminal | undefined => terminals.get(blockId);

export function focusTerminal(blockId: string): boolean {
  const terminal = terminals.get(blockId);
  terminal?.focus();
  return terminal !== undefined;
}

// Says `text` in the pane's own terminal; false when the pane is not shown.
export function noticeInPane(blockId: string, text: string): boolean {
  const terminal = terminals.get(blockId);
  terminal?.notice(text);
  return terminal !== undefined;
}

export const sessionProgramOf = (blockId: string): string | undefined => terminals.get(blockId)?.program;
