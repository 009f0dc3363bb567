// The interface's layer map, read from the imports:
// - `base/` (the menu, the overlay hook, persisted-store helpers, toasts,
//   ids) and `ipc/` are the bottom: they import no feature;
// - a feature may use another feature's `model/`, never its `components/`,
//   except through the few contracts listed in CROSSINGS;
// - `model/` folders stay free of React and of components, so they can be
//   tested and reused without a renderer.
// The page's root (`boot/`, `state/`) composes the features.

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const here = __dirname;
const ROOT_FOLDERS = new Set(['boot', 'state']);
const BOTTOM_FOLDERS = new Set(['base', 'ipc']);

// The pane contract every feature may use: the pane slots and the workspace
// context; and desktop mode's slots, which the extension apps fill.
const CONTRACT = new Set([
  'workspace/components/paneSlots', 'workspace/components/workspaceContext', 'desktop/components/desktopSlots',
]);

// Other component modules one feature takes from another.
const CROSSINGS = new Set([
  'bookmarks -> workspace/components/PanePopups',
  'panes/terminal -> git/components/gitHooks',
  // The console's body is the terminal pane of its own block.
  'panes/console -> panes/terminal/components/TerminalPane',
  // Task workers and fleet members show the pane status the frames show.
  'tasks -> workspace/components/paneHooks',
  // The palette's fleet mode and the command center's dispatch tower show the
  // fleet's members and composer as the fleet pane does.
  'palette -> tasks/components/FleetMembers',
  'palette -> tasks/components/FleetComposer',
]);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    if (name === 'node_modules' || name === 'dist' || name === 'test-support' || name === 'bench') return [];
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path) && !path.endsWith('.d.ts') ? [path] : [];
  });
}

// "panes/terminal" for the panes, else the first folder ("" at the top).
function featureOf(rel: string): string {
  const parts = rel.split('/');
  if (parts.length < 2) return '';
  return parts[0] === 'panes' ? `panes/${parts[1]}` : parts[0]!;
}

function importsOf(file: string): { spec: string; target: string }[] {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(/(?:from|import)\s*\(?\s*['"]([^'"]+)['"]/g)].map((m) => {
    const spec = m[1]!;
    const target = spec.startsWith('.') ? relative(here, normalize(join(dirname(file), spec))) : spec;
    return { spec, target };
  });
}

const files = sourceFiles(here).map((file) => ({ file, rel: relative(here, file) }));

describe('layering', () => {
  it('no model file imports React, the DOM renderer or a component', () => {
    const models = files.filter(({ rel }) => /(^|\/)model\//.test(rel));
    expect(models.length).toBeGreaterThan(10);
    const offenders = models.flatMap(({ file, rel }) =>
      importsOf(file)
        .filter(({ spec }) => /^react(-dom)?(\/|$)/.test(spec) || spec === 'zustand' || /\/components\//.test(spec) || spec.endsWith('.tsx'))
        .map(({ spec }) => `${rel} imports ${spec}`));
    expect(offenders).toEqual([]);
  });

  it('the bottom layer imports no feature', () => {
    const offenders = files
      .filter(({ rel }) => BOTTOM_FOLDERS.has(rel.split('/')[0]!))
      .flatMap(({ file, rel }) => importsOf(file)
        .filter(({ spec, target }) => spec.startsWith('.') && !BOTTOM_FOLDERS.has(target.split('/')[0]!))
        .map(({ spec }) => `${rel} imports ${spec}`));
    expect(offenders).toEqual([]);
  });

  it('a feature uses another feature only through its model', () => {
    const offenders = files.flatMap(({ file, rel }) => {
      const from = featureOf(rel);
      if (!from || ROOT_FOLDERS.has(from) || BOTTOM_FOLDERS.has(from.split('/')[0]!)) return [];
      return importsOf(file).flatMap(({ spec, target }) => {
        if (!spec.startsWith('.')) return [];
        const to = featureOf(target);
        if (!to || to === from || BOTTOM_FOLDERS.has(to)) return [];
        if (ROOT_FOLDERS.has(to)) return [];  // the root's store singletons (features still reach them)
        if (!/\/components\//.test(`/${target}`)) return [];
        return CONTRACT.has(target) || CROSSINGS.has(`${from} -> ${target}`) ? [] : [`${rel} imports ${spec}`];
      });
    });
    expect(offenders).toEqual([]);
  });
});
