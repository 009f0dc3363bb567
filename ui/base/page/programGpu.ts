// Whether the program found a GPU that the web engine's GL runs on, asked
// once per page: false when it found none (everything the page shows is
// then drawn in software), null when it could not tell.

import { invoke } from '../../ipc';

let answer: Promise<boolean | null> | null = null;

export const programGpu = (): Promise<boolean | null> => (answer ??= invoke<{ gpu?: unknown } | null>('graphics_info').then(
  (reply) => (typeof reply?.gpu === 'boolean' ? reply.gpu : null),
  () => null,
));
