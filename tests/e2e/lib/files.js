// Looking for a secret on disk: the files below a folder that hold it.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

// Files below `folder` that hold `secret`, as text or as the UTF-16 text a
// web engine's storage database keeps; paths relative to `folder`.
export function filesHolding(folder, secret) {
  const forms = [Buffer.from(secret, 'utf8'), Buffer.from(secret, 'utf16le')];
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const file = join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (entry.isFile() && statSync(file).size < 64 * 1024 * 1024) {
        const bytes = readFileSync(file);
        if (forms.some((form) => bytes.includes(form))) found.push(file.slice(folder.length));
      }
    }
  };
  walk(folder);
  return found;
}
