// Bounded waiting: every wait in the window tests polls a condition against a
// deadline and fails with a message that says what it was waiting for, so a
// broken build ends a test quickly and readably instead of hanging the run.

import { setTimeout as delay } from 'node:timers/promises';

// Calls `probe` until it returns something other than undefined/false, and
// returns that value. Errors thrown by the probe count as "not yet" until the
// deadline, then the last one is reported. The default deadline is generous
// (on a loaded 2-core machine a new web view takes many seconds to show): it
// only ends a test that would fail anyway, a passing one never waits for it.
export async function waitFor(what, probe, { timeout = 30_000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false && value !== null) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() >= deadline) {
      const cause = lastError ? `: ${lastError.message ?? lastError}` : '';
      throw new Error(`timed out after ${timeout} ms waiting for ${what}${cause}`);
    }
    await delay(interval);
  }
}

// Resolves with the promise's value, or rejects once `timeout` ms have passed.
export async function withDeadline(what, promise, timeout) {
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${timeout} ms: ${what}`)), timeout);
  });
  try {
    return await Promise.race([promise, expired]);
  } finally {
    clearTimeout(timer);
  }
}
