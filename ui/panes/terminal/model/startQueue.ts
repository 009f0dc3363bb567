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

const starting = new Map<string, { held: Held[]; chain: Promise<void> }>();

let writeSession: SessionWrite = () => Promise.reject('no terminal writer');

// The program's root puts pty_write here; the tests a writer of their own.
export function setSessionWriter(write: SessionWrite): void {
  writeSession = write;
}

// Types `data` into the session `ptyId`, after its start-up lines while it
// is still starting. Settles once the text was written, or with the reason
// it could not be.
export function typeIntoSession(ptyId: string, data: string): Promise<void> {
  if (data === '') return Promise.resolve();
  const queue = starting.get(ptyId);
  if (!queue) return writeSession(ptyId, data).then(() => {});
  return new Promise<void>((resolve, reject) => void queue.held.push({ data, resolve, reject }));
}

export const isStarting = (ptyId: string): boolean => starting.has(ptyId);

// Opens the queue of a new session; made before anyone else can learn the
// session's id, so nothing gets ahead of its start-up lines.
export function holdWhileStarting(ptyId: string): StartQueue {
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
}
