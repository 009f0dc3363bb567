// What typed text in the address bar loads.

import { describe, expect, it } from 'vitest';
import { normalizeAddress, SEARCH_URL } from './normalizeAddress';

describe('normalizeAddress', () => {
  it.each([
    ['', 'about:blank'],
    ['   ', 'about:blank'],
    ['https://a.org/x?y', 'https://a.org/x?y'],
    ['FTP://old.example', 'FTP://old.example'],
    ['about:config', 'about:config'],
    ['localhost', 'http://localhost'],
    ['localhost:3000/x', 'http://localhost:3000/x'],
    ['127.0.0.1:8080/a/b', 'http://127.0.0.1:8080/a/b'],
    ['[::1]:5173', 'http://[::1]:5173'],
    ['dev.localhost', 'http://dev.localhost'],
    ['App.LocalHost:9/x', 'http://App.LocalHost:9/x'],
    ['foo:8080', 'http://foo:8080'],
    ['foo:8080/path', 'http://foo:8080/path'],
    ['a.b/c', 'https://a.b/c'],
    ['example.org', 'https://example.org'],
    ['docs.example.org:8443/x', 'https://docs.example.org:8443/x'],
    [' example.org ', 'https://example.org'],
    ['two words', `${SEARCH_URL}two%20words`],
    ['c++ & rust?', `${SEARCH_URL}c%2B%2B%20%26%20rust%3F`],
    ['foo', `${SEARCH_URL}foo`],
    ['javascript:alert(1)', `${SEARCH_URL}javascript%3Aalert(1)`],
  ])('%j → %s', (text, url) => {
    expect(normalizeAddress(text)).toBe(url);
  });
});
