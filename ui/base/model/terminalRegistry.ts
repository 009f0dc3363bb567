// The terminal widgets of the mounted panes by block id, with the program
// each one's session started. The pane menu's "Copy", the capture and paste
// dialogs and the jump actions read selections and focus panes through it.
// A pane removes only its own entry, so a rebuilt pane that registered
// first keeps its place.

export interface RegisteredTerminal {
  focus(): void;
  getSelection(): string;
  // The program in it asked for bracketed paste.
  bracketedPaste(): boolean;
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
  // gives all of it since, in the pieces it was handed over in.
  record(): void;
  recorded(): readonly Uint8Array[];
  // The base name of the program the session runs, once known.
  program?: string;
  // How the widget draws, once it is open.
  drawing?: WidgetDrawing;
}

// The renderer a widget draws with now, and a switch to another (the window
// tests and the benchmark draw every pane with one or the other).
export interface WidgetDrawing {
  drawsWith(): 'webgl' | 'dom';
  drawWith(kind: 'webgl' | 'dom'): void;
}

export interface TerminalRegistry {
  // Adds the pane's widget; the returned function removes it again.
  register(blockId: string, terminal: RegisteredTerminal): () => void;
  terminalOf(blockId: string): RegisteredTerminal | undefined;
  // Focuses the pane's widget; false when the pane is not shown.
  focus(blockId: string): boolean;
  // Says `text` in the pane's own terminal; false when the pane is not shown.
  notice(blockId: string, text: string): boolean;
  // The base name of the program the pane's session runs, once known.
  programOf(blockId: string): string | undefined;
  // Every mounted pane's widget.
  all(): RegisteredTerminal[];
}

export function createTerminalRegistry(): TerminalRegistry {
  const terminals = new Map<string, RegisteredTerminal>();
  return {
    register(blockId, terminal) {
      terminals.set(blockId, terminal);
      return () => {
        if (terminals.get(blockId) === terminal) terminals.delete(blockId);
      };
    },
    terminalOf: (blockId) => terminals.get(blockId),
    focus(blockId) {
      const terminal = terminals.get(blockId);
      terminal?.focus();
      return terminal !== undefined;
    },
    notice(blockId, text) {
      const terminal = terminals.get(blockId);
      terminal?.notice(text);
      return terminal !== undefined;
    },
    programOf: (blockId) => terminals.get(blockId)?.program,
    all: () => [...terminals.values()],
  };
}
