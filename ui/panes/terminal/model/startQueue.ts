// Everything the page types into a terminal session goes through here. A
// session that is still starting holds what others send (the user's keys,
// a wizard's custom command, a task, a console question) until its own
// start-up lines are typed; then the held text follows, in the order it
// came, each piece whole. Nothing is ever typed into the middle of another
// piece, so a custom command always reaches the shell as its own line.

export type SessionWrite = (ptyId: string, data: string) => Promise<unknown>;

interface Held {
  data: string;
  resolve(): void;
  reject(reason: unknown): void;
}

export interface StartQueue {
  // The session's own start-up lines, typed at once and in order, ahead of
  // anything held.
  own(data: string): Promise<void>;
  // The start is over: the held text is typed, then the queue goes away
  // and later text is typed as it comes.
  release(): void;
}

// The page's typing into its sessions; the program's root makes one over
// pty_write, a test one over a writer of its own.
export interface SessionTyping {
  // Types `data` into the session `ptyId`, after its start-up lines while it
  // is still starting. Settles once the text was written, or with the reason
  // it could not be.
  typeIntoSession(ptyId: string, data: string): Promise<void>;
  // Opens the queue of a new session; made before anyone else can learn the
  // session's id, so nothing gets ahead of its start-up lines.
  holdWhileStarting(ptyId: string): StartQueue;
  isStarting(ptyId: string): boolean;
}

export function createSessionTyping(writeSession: SessionWrite): SessionTyping {
  const starting = new Map<string, { held: Held[]; chain: Promise<void> }>();
  return {
    typeIntoSession(ptyId, data) {
      if (data === '') return Promise.resolve();
      const queue = starting.get(ptyId);
      if (!queue) return writeSession(ptyId, data).then(() => {});
      return new Promise<void>((resolve, reject) => void queue.held.push({ data, resolve, reject }));
    },
    isStarting: (ptyId) => starting.has(ptyId),
    holdWhileStarting(ptyId) {
      const queue = { held: [] as Held[], chain: Promise.resolve() };
      starting.set(ptyId, queue);
      const next = (data: string) => {
        const written = queue.chain.then(() => writeSession(ptyId, data)).then(() => {});
        queue.chain = written.catch(() => {});
        return written;
      };
      return {
        own: (data) => (data === '' ? Promise.resolve() : next(data)),
        release() {
          if (starting.get(ptyId) !== queue) return;
          // Text that arrives while the held text is being typed joins its end.
          const drain = (): Promise<void> => {
            const item = queue.held.shift();
            if (!item) {
              starting.delete(ptyId);
              return Promise.resolve();
            }
            return next(item.data).then(item.resolve, item.reject).then(drain);
          };
          void queue.chain.then(drain);
        },
      };
    },
  };
}
