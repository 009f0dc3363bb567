// Waiting on a terminal pane's shell the way a user would before typing.

import { waitFor } from './wait.js';

export const screenText = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.text(blockId) ?? null, id);
const outputLength = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.outputLength(blockId) ?? 0, id);

export const atPrompt = (text) => /[$#]\s*$/.test((text ?? '').trimEnd());

// A little shorter than the snippet the page types into a new shell, which
// the shell echoes.
const SNIPPET_LENGTH = 140;

// A new shell shows its prompt before the page types its snippet into it;
// keys typed before the snippet has run would mix with it. So: more output
// than the echoed snippet, the snippet cleared away, and a prompt left.
export async function waitForCleanPrompt(browser, id, timeout = 30_000) {
  let last = null;
  await waitFor('the shell snippet to run and leave a prompt', async () => {
    last = await screenText(browser, id);
    return (await outputLength(browser, id)) > SNIPPET_LENGTH && !last?.includes('__zarn_osc7') && atPrompt(last);
  }, { timeout }).catch((error) => {
    throw new Error(`${error.message}\nthe terminal shows:\n${last}`);
  });
}
