// Runs `body` in the page with the test-mode build's terminal reader and
// answers what it returns; a throw in the page becomes a throw here.
import { inPage } from '../../tests/e2e/lib/page.js';

export const reader = (browser, body, ...args) => inPage(browser, `async (...args) => {
  const t = window.__zarnTestTerminals;
  if (!t) throw new Error('no terminal reader in the page (is this the test-mode build?)');
  return (${body})(t, ...args);
}`, ...args).then((answer) => {
  if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
  return answer.value;
});
