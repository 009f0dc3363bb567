// The interface's layer map, read from the imports. Each feature folder
// (a top folder; `panes/<name>` and `workspace/launcher` are features of
// their own) has two layers: its models and the rest (its components and
// registrations); a file outside `model/` and `components/` counts as a
// model only when it draws nothing. From the bottom up:
// - `base/` (the menu, the overlay hook, persisted-store helpers, toasts,
//   ids, the store hook, what several features share: shell quoting, the
//   agent table, the terminal registry, the pane pickers, the pane status
//   store and its ticker, the folder polls) and `ipc/`: they import no
//   feature;
// - the features' `model/` folders: bottom and other models only; no React,
//   no components, no DOM (tsconfig.model.json compiles them without it);
// - `state/`, the running program's stores: made from the models and wired
//   to the native side by `createProgramStores`, which only the page's root
//   calls, and handed down through the program context;
// - the features' components: bottom, any model, the program's stores (from
//   the context), their own feature, and of another feature only the
//   contracts listed below;
// - `boot/`, the page's start and main view: it composes everything and
//   nothing imports it.
// The graph of these layers has no cycle, and no modules import each other
// round in a circle, not even for their types alone.

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const here = __dirname;
const BOTTOM_FOLDERS = new Set(['base', 'ipc']);
const STORES = 'state';
const TOP = 'boot';

// The pane contract every feature may use: the pane slots and the workspace
// context; and desktop mode's slots, which the extension apps fill.
const CONTRACT = new Set([
  'workspace/components/paneSlots', 'workspace/components/workspaceContext', 'desktop/components/desktopSlots',
]);

// Other component modules one feature takes from another: whole components
// that two features show alike.
const CROSSINGS = new Set([
  // The console's body is the terminal pane of its own block.
  'panes/console -> panes/terminal/components/TerminalPane',
  // The palette's fleet mode and the command center's dispatch tower show the
  // fleet's member list and composer as the fleet pane does.
  'palette -> tasks/components/FleetMembers',
  'palette -> tasks/components/FleetComposer',
  // The editor library, set up once with its workers and theme, for the code
  // pane and the debugger's source view.
  'panes/code -> panes/monaco/monacoSetup',
  'panes/debug -> panes/monaco/monacoSetup',
]);

// The stores still made at module level, each with why. Everything else the
// page holds is made by createProgramStores and handed down; a store moved
// there leaves this list, and a new module-level store fails the test.
const MODULE_LEVEL_STORES = new Map([
  // A constant stand-in for "no backdrop", never written.
  ['panes/media/components/MediaPane.tsx', ['NO_BACKDROP']],
  // What this machine runs, asked once at start and the same for the whole
  // process: the shell models read it as their default.
  ['workspace/model/localShells.ts', ['localShells']],
  // The page's start makes the overlays before anything else, for the error
  // report, and hands them on to the program's stores.
  ['boot/main.tsx', ['overlays']],
]);

// The variables a module keeps at its top level, each with why: a fact the
// page learns once (the same for the whole page), code filled in as modules
// load, or a counter that holds no page state. Everything else the page
// holds lives in the program's stores; a new top-level `let` fails the test
// until it is moved there or listed here.
const MODULE_LEVEL_VARIABLES = new Map([
  // The home folder, asked of the native side once per page: the machine's,
  // not the page's.
  ['panes/code/components/homeFolder.ts', ['known', 'asking']],
  // How many resize handles are held at once: the document's resizing class
  // is one for the whole page, whichever workspace holds them.
  ['workspace/components/LayoutView.tsx', ['dragging']],
  // Whether the web engine draws on a GPU, asked once per page.
  ['base/page/programGpu.ts', ['answer']],
  // What the page's WebGL reports, the program's graphics facts, and the
  // renderer the window tests force on every pane.
  ['panes/terminal/components/terminalRenderer.ts', ['glLook', 'facts', 'forced']],
  // The slots hold code, filled once as the features' modules load.
  ['workspace/components/paneSlots.tsx', ['launcher', 'headerBadges', 'emptyWorkspace']],
  ['desktop/components/desktopSlots.tsx', ['apps']],
  // The windows' shadow images, drawn once per page.
  ['desktop/components/windowShadows.ts', ['made']],
  // The editor's theme, defined once in the editor library of the page.
  ['panes/monaco/monacoSetup.ts', ['themeDefined']],
  // Keys of the wizard's custom rows: only unique, never read back.
  ['wizard/components/AgentsStep.tsx', ['rowSeq']],
  // The start's prefetch runs once per page, when the user has left the page
  // alone for a while.
  ['boot/components/prefetchScreens.ts', ['lastInputAt', 'started']],
  // The page's start asks for the program's copies of the stores while the
  // chunks load, once, before anything else is made.
  ['boot/main.tsx', ['storeCopies']],
]);

const moduleLevelVariables = (text: string): string[] => [...text.matchAll(/^(?:export )?let (\w+)/gm)].map((m) => m[1]!);

// The stores a module makes when it loads: a top-level constant made by
// zustand's createStore or by a create…Store(), create…Sessions() or
// create…Registry() call.
const moduleLevelStores = (text: string): string[] =>
  [...text.matchAll(/^(?:export )?const (\w+)\b[^=]*= (?:createStore\b|create\w*(?:Store|Sessions|Registry)\b(?:<[^=]*>)?\()/gm)].map((m) => m[1]!);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    if (name === 'node_modules' || name === 'dist' || name === 'test-support' || name === 'bench') return [];
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path) && !path.endsWith('.d.ts') ? [path] : [];
  });
}

const isFolder = (rel: string) => { try { return statSync(join(here, rel)).isDirectory(); } catch { return false; } };

// "panes/terminal", "workspace/launcher", else the first folder ("" at the top).
function featureOf(rel: string): string {
  const parts = rel.split('/');
  if (parts.length < 2 && !isFolder(rel)) return '';
  const nested = parts[0] === 'panes' || (parts[0] === 'workspace' && parts[1] === 'launcher');
  return nested && parts.length > 2 ? `${parts[0]}/${parts[1]}` : parts[0]!;
}

const withoutExtension = (rel: string) => rel.replace(/\.tsx?$/, '');

// What makes a module part of the interface rather than of a model: React,
// zustand's hook, a component, a style sheet or a library of the page.
const drawsOrHooks = (spec: string) => /^react(-dom)?(\/|$)/.test(spec) || spec === 'zustand' || /\/components\//.test(spec)
  || spec.endsWith('.tsx') || spec.endsWith('.css') || (!spec.startsWith('.') && !spec.startsWith('zustand/'));

// Every source module's imports, by path without its extension; filled below.
const importsByModule = new Map<string, Import[]>();

// `model/` files are models and `components/` files are not; any other file
// is judged by what it is: a model only if it draws nothing and uses no
// library of the page.
function isModel(rel: string): boolean {
  if (/(^|\/)model\//.test(rel)) return true;
  if (/(^|\/)components\//.test(rel) || rel.endsWith('.tsx')) return false;
  const imports = importsByModule.get(withoutExtension(rel));
  return !!imports && !imports.some(({ spec }) => drawsOrHooks(spec));
}

// The layer a file belongs to: "base", "ipc", "state", or "<feature>:model" /
// "<feature>:ui".
function layerOf(rel: string): string {
  const feature = featureOf(rel);
  if (!feature || BOTTOM_FOLDERS.has(feature) || feature === STORES) return feature;
  return `${feature}:${isModel(rel) ? 'model' : 'ui'}`;
}

interface Import { spec: string; target: string }

function importsOf(file: string): Import[] {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(/(?:from|import)\s*\(?\s*['"]([^'"]+)['"]/g)].map((m) => {
    const spec = m[1]!;
    const target = spec.startsWith('.') ? relative(here, normalize(join(dirname(file), spec))) : spec;
    return { spec, target };
  });
}

interface Edge { from: string; to: string; example: string }

// The edges between layers, one example import each.
function layerEdges(sources: { rel: string; imports: Import[] }[]): Edge[] {
  const edges = new Map<string, Edge>();
  for (const { rel, imports } of sources) {
    const from = layerOf(rel);
    for (const { spec, target } of imports) {
      if (!spec.startsWith('.')) continue;
      const to = layerOf(target);
      if (!from || !to || from === to) continue;
      const key = `${from} -> ${to}`;
      if (!edges.has(key)) edges.set(key, { from, to, example: `${rel} imports ${spec}` });
    }
  }
  return [...edges.values()];
}

// Every cycle's layers (strongly connected parts with more than one layer).
function cyclesOf(edges: Edge[]): string[][] {
  const next = new Map<string, string[]>();
  for (const { from, to } of edges) next.set(from, [...(next.get(from) ?? []), to]);
  let counter = 0;
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const cycles: string[][] = [];
  const visit = (v: string) => {
    index.set(v, counter); low.set(v, counter); counter++;
    stack.push(v); onStack.add(v);
    for (const w of next.get(v) ?? []) {
      if (!index.has(w)) { visit(w); low.set(v, Math.min(low.get(v)!, low.get(w)!)); }
      else if (onStack.has(w)) low.set(v, Math.min(low.get(v)!, index.get(w)!));
    }
    if (low.get(v) !== index.get(v)) return;
    const part: string[] = [];
    let w: string;
    do { w = stack.pop()!; onStack.delete(w); part.push(w); } while (w !== v);
    if (part.length > 1) cycles.push(part.sort());
  };
  for (const v of next.keys()) if (!index.has(v)) visit(v);
  return cycles;
}

const files = sourceFiles(here).map((file) => ({ file, rel: relative(here, file), imports: importsOf(file) }));
for (const { rel, imports } of files) importsByModule.set(withoutExtension(rel), imports);

function offenders(pick: (rel: string) => boolean, allowed: (rel: string, imp: Import) => boolean): string[] {
  return files.filter(({ rel }) => pick(rel)).flatMap(({ rel, imports }) =>
    imports.filter((imp) => imp.spec.startsWith('.') && !allowed(rel, imp)).map(({ spec }) => `${rel} imports ${spec}`));
}

describe('layering', () => {
  it('no model file imports React, zustand\'s hook, a component or the page\'s root', () => {
    const models = files.filter(({ rel }) => isModel(rel));
    expect(models.length).toBeGreaterThan(10);
    const bad = models.flatMap(({ rel, imports }) =>
      imports
        .filter(({ spec, target }) => /^react(-dom)?(\/|$)/.test(spec) || spec === 'zustand' || /\/components\//.test(spec)
          || spec.endsWith('.tsx') || (spec.startsWith('.') && !isModel(target) && !BOTTOM_FOLDERS.has(featureOf(target))))
        .map(({ spec }) => `${rel} imports ${spec}`));
    expect(bad).toEqual([]);
  });

  it('the bottom layer imports no feature', () => {
    expect(offenders((rel) => BOTTOM_FOLDERS.has(featureOf(rel)), (_rel, { target }) => BOTTOM_FOLDERS.has(featureOf(target)))).toEqual([]);
  });

  it('the program\'s stores are made from the models and the bottom layer only', () => {
    expect(offenders((rel) => featureOf(rel) === STORES,
      (_rel, { target }) => isModel(target) || BOTTOM_FOLDERS.has(featureOf(target)) || featureOf(target) === STORES)).toEqual([]);
  });

  it('only the page\'s root makes the program\'s stores; everything else is handed them', () => {
    const makers = files.filter(({ file }) => /\bcreateProgramStores\(/.test(readFileSync(file, 'utf8'))).map(({ rel }) => rel);
    expect(makers.sort()).toEqual(['boot/main.tsx', 'state/stores.ts']);
  });

  it('no module makes a store of page state when it loads, beyond the listed ones', () => {
    const found = new Map(files.map(({ file, rel }) => [rel, moduleLevelStores(readFileSync(file, 'utf8'))] as const)
      .filter(([, names]) => names.length > 0));
    expect(new Map([...found].sort())).toEqual(new Map([...MODULE_LEVEL_STORES].sort()));
  });

  it('no module keeps a top-level variable beyond the listed ones', () => {
    expect(moduleLevelVariables('let a = 1;\nfunction f() {\n  let b = 2;\n}\nexport let c: number;')).toEqual(['a', 'c']);
    const found = new Map(files.map(({ file, rel }) => [rel, moduleLevelVariables(readFileSync(file, 'utf8'))] as const)
      .filter(([, names]) => names.length > 0));
    expect(new Map([...found].sort())).toEqual(new Map([...MODULE_LEVEL_VARIABLES].sort()));
  });

  it('nothing imports the page\'s start', () => {
    expect(offenders((rel) => featureOf(rel) !== TOP, (_rel, { target }) => featureOf(target) !== TOP)).toEqual([]);
  });

  it('a feature uses another feature only through its model, the program\'s stores and the listed contracts', () => {
    expect(offenders((rel) => {
      const from = featureOf(rel);
      return !!from && from !== TOP && from !== STORES && !BOTTOM_FOLDERS.has(from);
    }, (rel, { target }) => {
      const from = featureOf(rel);
      const to = featureOf(target);
      if (!to || to === from || BOTTOM_FOLDERS.has(to) || to === STORES || isModel(target)) return true;
      return CONTRACT.has(target) || CROSSINGS.has(`${from} -> ${target}`);
    })).toEqual([]);
  });

  it('the layers import each other without a cycle', () => {
    const edges = layerEdges(files);
    expect(edges.length).toBeGreaterThan(20);
    const described = cyclesOf(edges).map((cycle) => [
      cycle.join(' <-> '),
      ...edges.filter(({ from, to }) => cycle.includes(from) && cycle.includes(to)).map(({ example }) => `  ${example}`),
    ].join('\n'));
    expect(described).toEqual([]);
  });

  it('no modules import each other round in a circle, through their types either', () => {
    const moduleOf = (target: string) => (importsByModule.has(target) ? target : importsByModule.has(`${target}/index`) ? `${target}/index` : '');
    const edges = files.flatMap(({ rel, imports }) => imports.filter(({ spec }) => spec.startsWith('.'))
      .map(({ spec, target }) => ({ from: withoutExtension(rel), to: moduleOf(target), example: `${rel} imports ${spec}` }))
      .filter(({ to }) => to !== ''));
    expect(cyclesOf(edges).map((cycle) => cycle.join(' <-> '))).toEqual([]);
  });

  it('the cycle check sees a cycle through the program\'s stores', () => {
    // What a feature's model reaching the program's stores back would make.
    const edges = layerEdges([
      { rel: 'state/stores.ts', imports: [{ spec: '../git/model/gitManagerStore', target: 'git/model/gitManagerStore' }] },
      { rel: 'git/model/gitManagerStore.ts', imports: [{ spec: '../../state/stores', target: 'state/stores' }] },
      { rel: 'git/components/GitManager.tsx', imports: [{ spec: '../../state/stores', target: 'state/stores' }] },
    ]);
    expect(cyclesOf(edges)).toEqual([['git:model', 'state']]);
  });
});
