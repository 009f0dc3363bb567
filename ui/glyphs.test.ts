// @vitest-environment node
// Every character the interface's own texts use has a glyph in a font this
// machine has: the page names no font it brings along, so each character
// is drawn by an installed font (fontconfig's fallback), and one that no
// font has shows as a box. The texts are the string literals, template
// pieces and JSX text of the interface's sources and the "content" of its
// style sheets; the fonts are fontconfig's list (scripts/install-deps
// installs the ones the texts need).

import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const here = __dirname;
const SKIPPED_FOLDERS = new Set(['node_modules', 'dist', 'bench', 'test-support']);

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return SKIPPED_FOLDERS.has(entry.name) ? [] : sourceFiles(path);
    return /\.(tsx?|css)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

// The texts of one source file.
function textsOf(fileName: string, source: string): string[] {
  if (fileName.endsWith('.css')) {
    return [...source.matchAll(/content:\s*(["'])(.*?)\1/g)].map((m) =>
      m[2]!.replace(/\\([0-9a-fA-F]{1,6}) ?/g, (_, hex: string) => String.fromCodePoint(parseInt(hex, 16))));
  }
  const kind = fileName.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const file = ts.createSourceFile(fileName, source, ts.ScriptTarget.Latest, false, kind);
  const texts: string[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isStringLiteralLike(node) || ts.isTemplateLiteralToken(node) || ts.isJsxText(node)) texts.push(node.text);
    ts.forEachChild(node, visit);
  };
  visit(file);
  return texts;
}

// Characters that draw nothing of their own: controls, format characters
// (zero-width space, joiners, variation selectors) and blanks.
const DRAWS_NOTHING = /[\p{Cc}\p{Cf}\p{Zs}\p{Zl}\p{Zp}\p{M}]/u;

// Each drawn character outside ASCII with the first file that uses it.
function interfaceCharacters(): Map<number, string> {
  const used = new Map<number, string>();
  for (const path of sourceFiles(here)) {
    for (const text of textsOf(path, readFileSync(path, 'utf8'))) {
      for (const ch of text) {
        const code = ch.codePointAt(0)!;
        if (code > 0x7e && !DRAWS_NOTHING.test(ch) && !used.has(code)) used.set(code, relative(here, path));
      }
    }
  }
  return used;
}

// fontconfig's charset of a font: hexadecimal code points and ranges.
function parseCharset(charset: string): Array<[number, number]> {
  return charset.split(/\s+/).filter(Boolean).map((part) => {
    const [from, to] = part.split('-');
    return [parseInt(from!, 16), parseInt(to ?? from!, 16)];
  });
}

function installedRanges(): Array<[number, number]> {
  const listing = execFileSync('fc-list', ['--format', '%{charset}\n'], { encoding: 'utf8', maxBuffer: 64 << 20 });
  return listing.split('\n').flatMap(parseCharset);
}

describe('glyphs', () => {
  it('reads the texts of sources and style sheets', () => {
    expect(textsOf('a.tsx', 'const a = "＋file"; const b = <b title={`x ${n} ▸ y`}>⚙ build</b>;'))
      .toEqual(['＋file', 'x ', ' ▸ y', '⚙ build']);
    expect(textsOf('a.css', '.a::before { content: "\\22EF"; } .b::after { content: \'➜\'; }')).toEqual(['⋯', '➜']);
    expect(parseCharset('20-7e a0 ff0b-ff0c')).toEqual([[0x20, 0x7e], [0xa0, 0xa0], [0xff0b, 0xff0c]]);
  });

  it('every character of the interface\'s texts is in an installed font', () => {
    const ranges = installedRanges();
    const covered = (code: number) => ranges.some(([from, to]) => from <= code && code <= to);
    const used = interfaceCharacters();
    expect(used.size).toBeGreaterThan(50);
    const missing = [...used].filter(([code]) => !covered(code))
      .map(([code, file]) => `U+${code.toString(16).toUpperCase().padStart(4, '0')} ${String.fromCodePoint(code)} (${file})`);
    expect(missing).toEqual([]);
  });
});
