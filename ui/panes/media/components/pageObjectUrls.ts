// This page's keeper of picked files' object URLs (see objectUrls.ts); the
// stores it watches are wired where the stores are made.

import { createObjectUrlKeeper } from '../model/objectUrls';

export const objectUrls = createObjectUrlKeeper({
  create: (file) => URL.createObjectURL(file),
  revoke: (url) => URL.revokeObjectURL(url),
  later: (run) => queueMicrotask(run),
});
