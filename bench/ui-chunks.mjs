// Sizes of the interface's chunks from a build's manifest (vite --manifest):
// the entry chunk, what every start loads (the entry imports the main view,
// the React client and the error boundary at once), and the lazy chunks
// loaded only when a screen needs them. Raw, gzip and brotli bytes; the
// program serves the files brotli-compressed. Started by bench/ui with the
// build folder as its argument.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const dist = process.argv[2];
const manifest = JSON.parse(readFileSync(join(dist, '.vite', 'manifest.json'), 'utf8'));

function sizes(file) {
  const bytes = readFileSync(join(dist, file));
  return {
    raw: bytes.length,
    gzip: gzipSync(bytes, { level: 9 }).length,
    brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
}

// A chunk's own file, its CSS and every chunk it imports statically.
function closure(keys, seen = new Set()) {
  for (const key of keys) {
    if (seen.has(key) || !manifest[key]) continue;
    seen.add(key);
    closure(manifest[key].imports ?? [], seen);
  }
  return seen;
}
const filesOf = (keys) => new Set([...keys].flatMap((k) => [manifest[k].file, ...(manifest[k].css ?? [])]));

const entryKey = Object.keys(manifest).find((k) => manifest[k].isEntry);
const entry = manifest[entryKey];
const atStart = filesOf(closure([entryKey, ...(entry.dynamicImports ?? [])]));
const lazy = Object.keys(manifest).filter((k) => manifest[k].isDynamicEntry && !atStart.has(manifest[k].file));

const kib = (n) => `${(n / 1024).toFixed(1).padStart(7)} KiB`;
const line = (label, s) => console.log(`  ${label.padEnd(44)} ${kib(s.raw)} raw ${kib(s.gzip)} gzip ${kib(s.brotli)} brotli`);
const sum = (files) => [...files].map(sizes).reduce((t, s) => ({ raw: t.raw + s.raw, gzip: t.gzip + s.gzip, brotli: t.brotli + s.brotli }),
  { raw: 0, gzip: 0, brotli: 0 });

console.log('entry chunk:');
line(entry.file, sizes(entry.file));
console.log('loaded at every start (entry, main view, React client, error boundary, shared chunks, CSS):');
for (const file of [...atStart].sort()) line(file, sizes(file));
line('total', sum(atStart));
console.log('lazy chunks (with the chunks and CSS only they need):');
for (const key of lazy) {
  const own = [...filesOf(closure([key]))].filter((f) => !atStart.has(f));
  line(manifest[key].name, sum(own));
  console.log(`    ${own.join(' + ')}`);
}
