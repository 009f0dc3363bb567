// What the address bar makes of typed text: an address with a scheme stays
// as typed, loopback and single-word hosts with a port get http, dotted host
// names get https, and anything else is a web search.

import { SEARCH_QUERY_URL } from '../../../base/model/serviceAddresses';

export const SEARCH_URL = SEARCH_QUERY_URL;

const PORT_PATH = '(?::\\d+)?(?:/.*)?';
const WORD = '[A-Za-z0-9_-]+';
const LOOPBACK = new RegExp(`^(?:localhost|127(?:\\.\\d{1,3}){3}|\\[::1\\]|${WORD}\\.localhost)${PORT_PATH}$`, 'i');
const WORD_WITH_PORT = new RegExp(`^${WORD}:\\d+(?:/.*)?$`);
const DOTTED_HOST = new RegExp(`^${WORD}(?:\\.${WORD})+${PORT_PATH}$`);

export function normalizeAddress(text: string): string {
  const t = text.trim();
  if (t === '') return 'about:blank';
  if (/^[A-Za-z]+:\/\//.test(t) || /^about:/i.test(t)) return t;
  if (LOOPBACK.test(t) || WORD_WITH_PORT.test(t)) return `http://${t}`;
  if (DOTTED_HOST.test(t)) return `https://${t}`;
  return `${SEARCH_URL}${encodeURIComponent(t)}`;
}
