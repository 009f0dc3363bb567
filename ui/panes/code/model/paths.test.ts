import { describe, expect, it } from 'vitest';
import { childPath, fileIcon, languageOfPath, nameOfPath, siblingPath, withoutVerbatimPrefix } from './paths';

describe('language of a path', () => {
  it.each([
    ['/src/Dockerfile', 'dockerfile'],
    ['/src/app/Makefile', 'makefile'],
    ['/src/main.rs', 'rust'],
    ['/src/notes.txt', 'plaintext'],
    ['/src/.env', 'ini'],
    ['/src/.gitignore', 'ignore'],
    ['/src/Cargo.lock', 'toml'],
    ['/src/Cargo.toml', 'toml'],
    ['C:\\work\\App.TSX', 'typescript'],
    ['/src/page.svelte', 'html'],
    ['/src/lib.cjs', 'javascript'],
    ['/src/build.dockerfile', 'dockerfile'],
    ['/src/README', 'plaintext'],
    ['/src/archive.tar.gz', 'plaintext'],
    ['/src/analysis.R', 'r'],
    ['/src/trailing/', 'plaintext'],
  ])('%s → %s', (path, language) => {
    expect(languageOfPath(path)).toBe(language);
  });
});

describe('path names and joins', () => {
  it.each([
    ['/home/me/app/', 'app'],
    ['C:\\Users\\me\\a.ts', 'a.ts'],
    ['/', '/'],
    ['name', 'name'],
  ])('the name of %s is %s', (path, name) => {
    expect(nameOfPath(path)).toBe(name);
  });

  it('new and renamed entries keep the folder\'s separator', () => {
    expect(childPath('C:\\work\\src\\', 'a.ts')).toBe('C:\\work\\src\\a.ts');
    expect(childPath('/home/me/src//', 'a.ts')).toBe('/home/me/src/a.ts');
    expect(siblingPath('/home/me/src/a.ts', 'b.ts')).toBe('/home/me/src/b.ts');
    expect(siblingPath('C:\\src\\a.ts', 'b.ts')).toBe('C:\\src\\b.ts');
  });

  it('drops the verbatim prefixes', () => {
    expect(withoutVerbatimPrefix('\\\\?\\C:\\src\\a.ts')).toBe('C:\\src\\a.ts');
    expect(withoutVerbatimPrefix('\\\\?\\UNC\\server\\share\\a.ts')).toBe('\\\\server\\share\\a.ts');
    expect(withoutVerbatimPrefix('/home/me/a.ts')).toBe('/home/me/a.ts');
  });

  it('chooses tree icons by extension', () => {
    expect(['a.TSX', 'lib.rs', 'pic.webp', 'x.yml', 'Makefile'].map(fileIcon)).toEqual(['📜', '🦀', '🖼', '⚙', '📄']);
  });
});
