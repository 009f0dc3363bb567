// The model folders (stores, the layout tree, parsers) must stay free of
// React and of components, so they can be tested and reused without a
// renderer. This reads their imports.

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const here = __dirname;

function modelFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    if (name === 'node_modules' || name === 'dist') return [];
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return modelFiles(path);
    return /\/model\/[^/]+\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path) ? [path] : [];
  });
}

describe('layering', () => {
  it('no model file imports React, the DOM renderer or a component', () => {
    const files = modelFiles(here);
    expect(files.length).toBeGreaterThan(10);
    const offenders = files.flatMap((file) => {
      const imports = [...readFileSync(file, 'utf8').matchAll(/from\s+['"]([^'"]+)['"]/g)].map((m) => m[1]!);
      return imports
        .filter((spec) => /^react(-dom)?(\/|$)/.test(spec) || spec === 'zustand' || /\/components\//.test(spec) || spec.endsWith('.tsx'))
        .map((spec) => `${relative(here, file)} imports ${spec}`);
    });
    expect(offenders).toEqual([]);
  });
});
