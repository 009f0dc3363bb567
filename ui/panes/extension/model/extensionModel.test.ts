import { describe, expect, it } from 'vitest';
import { compareVersions, installState } from './versions';
import { entryAddress, iconAddress } from './addresses';
import { permissionPolicy, sandboxTokens } from './frameSandbox';
import { catalogEntries, matchesSearch, pickable, sizeText, updatable } from './catalogView';
import { listed } from './testExtensions';

describe('compareVersions', () => {
  it.each([
    ['1.10.0', '1.9.9', 1],
    ['1.2', '1.2.0', 0],
    ['2.0.0-beta', '2.0.0', 0],
    ['3-beta.1', '3.0', 1],
    ['1.0.0', '1.0.1', -1],
    ['', '0', 0],
    ['x.2', '0.2', 0],
    ['10', '9.99.99', 1],
    ['1.2.3.4', '1.2.3', 1],
  ])('%s against %s is %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(expected === 0 ? 0 : -expected);
  });
});

describe('installState', () => {
  const list = [listed({ id: 'com.x.a', version: '1.9.9' }), listed({ id: 'com.x.broken', version: '1.0.0', valid: false }),
    listed({ id: 'com.example.sample', version: '2.0.0' })];
  it.each([
    [{ id: 'com.x.new', version: '1.0.0' }, 'install'],
    [{ id: 'com.x.a', version: '1.10.0' }, 'update'],
    [{ id: 'com.x.a', version: '1.9.9' }, 'installed'],
    [{ id: 'com.x.a', version: '1.2' }, 'installed'],
    // an invalid or sample extension still counts as installed
    [{ id: 'com.x.broken', version: '1.0' }, 'installed'],
    [{ id: 'com.example.sample', version: '2.0.1' }, 'update'],
  ] as const)('%o is %s', (entry, expected) => {
    expect(installState(entry, list)).toBe(expected);
  });
  it('counts updates only for newer versions', () => {
    const catalog = [{ id: 'com.x.a', name: 'A', version: '2.0', url: 'u' }, { id: 'com.x.new', name: 'N', version: '1', url: 'u' }];
    expect(updatable(catalog, list).map((e) => e.id)).toEqual(['com.x.a']);
  });
});

describe('extension addresses', () => {
  it.each([
    [{ id: 'com.x.demo', entry: 'pages\\main.html', version: '1.0.0' }, 'zarnext://com.x.demo/com.x.demo/pages/main.html?v=1.0.0'],
    [{ id: 'com.x.demo', entry: 'my page.html', version: '1.0.0' }, 'zarnext://com.x.demo/com.x.demo/my%20page.html?v=1.0.0'],
    [{ id: 'com.x.demo', entry: 'a/b#c?.html', version: '' }, 'zarnext://com.x.demo/com.x.demo/a/b%23c%3F.html?v=0'],
    [{ id: 'com.x.demo', entry: 'index.html', version: '1.0 beta' }, 'zarnext://com.x.demo/com.x.demo/index.html?v=1.0%20beta'],
    // Hosts of their own that the engine's lower-casing cannot merge.
    [{ id: 'com.x.Demo', entry: 'index.html', version: '1.0.0' }, 'zarnext://com.x.%44emo/com.x.Demo/index.html?v=1.0.0'],
    [{ id: 'localhost', entry: 'index.html', version: '1.0.0' }, 'zarnext://%6Cocalhost/localhost/index.html?v=1.0.0'],
    [{ id: 'com.x.demo', entry: '', version: '1.0.0' }, ''],
  ])('%o loads %s', (info, expected) => {
    expect(entryAddress(info)).toBe(expected);
  });
  it('has an icon address only for an icon found on disk', () => {
    expect(iconAddress({ id: 'com.x.demo', icon: 'img\\my icon.png', iconPath: '/ext/img/my icon.png' }))
      .toBe('zarnext://com.x.demo/com.x.demo/img/my%20icon.png');
    expect(iconAddress({ id: 'com.x.demo', icon: 'icon.png', iconPath: null })).toBeNull();
    expect(iconAddress({ id: 'com.x.demo', icon: null, iconPath: '/x' })).toBeNull();
  });
});

describe('frame sandbox', () => {
  it.each([
    [[], 'allow-scripts', undefined],
    [['embeds', 'clipboard'], 'allow-scripts allow-same-origin', 'clipboard-read; clipboard-write; autoplay; encrypted-media'],
    [['modals', 'popups', 'downloads'], 'allow-scripts allow-downloads allow-popups allow-modals', undefined],
    [['notifications', 'anything'], 'allow-scripts', undefined],
    [['clipboard'], 'allow-scripts', 'clipboard-read; clipboard-write'],
  ])('%o gives sandbox "%s" and policy %s', (permissions, sandbox, policy) => {
    expect(sandboxTokens(permissions)).toBe(sandbox);
    expect(permissionPolicy(permissions)).toBe(policy);
  });
});

describe('catalog view', () => {
  it('leaves sample and invalid extensions out of what a user picks from', () => {
    const list = [listed({ id: 'com.example.hello' }), listed({ id: 'com.x.bad', valid: false }), listed({ id: 'com.x.ok' })];
    expect(pickable(list).map((e) => e.id)).toEqual(['com.x.ok']);
  });
  it.each([
    ['', true], ['  ', true], ['NOTES', true], ['jot', true], ['com.x.n', true], ['  Quick ', true], ['zzz', false],
  ])('search %j matches: %s', (query, expected) => {
    expect(matchesSearch({ id: 'com.x.notes', name: 'Notes', description: 'Quick jotter' }, query)).toBe(expected);
  });
  it.each([[0, '0 B'], [1023, '1023 B'], [1024, '1 KB'], [1536, '2 KB'], [1048575, '1024 KB'], [1048576, '1.0 MB'], [5_400_000, '5.1 MB']])(
    '%i bytes is %s', (bytes, text) => expect(sizeText(bytes)).toBe(text),
  );
  it('reads the entries of a catalog document and drops what is not an entry', () => {
    expect(catalogEntries({ extensions: 'no' })).toEqual([]);
    expect(catalogEntries(null)).toEqual([]);
    expect(catalogEntries([])).toEqual([]);
    expect(catalogEntries({
      extensions: [
        null, 5, { id: 'com.x.noUrl', name: 'n', version: '1' },
        { id: 'com.x.a', name: 'A', version: '1.0', url: 'http://h/a.zip', sha256: 'ab', size: 10, permissions: ['embeds', 3], author: 7 },
      ],
    })).toEqual([{ id: 'com.x.a', name: 'A', version: '1.0', url: 'http://h/a.zip', sha256: 'ab', size: 10, permissions: ['embeds'] }]);
  });
});
