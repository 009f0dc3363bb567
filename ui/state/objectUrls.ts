// This page's keeper of picked files' object URLs (panes/media/model/objectUrls.ts
// holds the rule); the stores it watches are wired in stores.ts.

import { createObjectUrlKeeper } from '../panes/media/model/objectUrls';

export const objectUrls = createObjectUrlKeeper({
  create: (file) => URL.createObjectURL(file),
  revoke: (url) => URL.revokeObjectURL(url),
  later: (run) => queueMicrotask(run),
});
