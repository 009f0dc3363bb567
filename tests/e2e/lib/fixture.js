// One fresh program per test: launched before it, with its own home and bus,
// and closed after it whether the test passed or not.

import { afterEach, beforeEach } from 'node:test';
import { launchApp } from './app.js';
import { waitForTestBridge } from './page.js';

export function freshAppPerTest({ args } = {}) {
  const current = { app: undefined };
  beforeEach(async () => {
    current.app = await launchApp({ args });
    await waitForTestBridge(current.app.browser);
  });
  afterEach(async () => {
    await current.app?.close();
    current.app = undefined;
  });
  return current;
}
