// Which language-service worker serves a Monaco label: JSON, style sheets,
// HTML-like templates and scripts have their own; every other language uses
// the editor's base worker.

export type WorkerKind = 'json' | 'css' | 'html' | 'typescript' | 'editor';

const KINDS: Record<string, WorkerKind> = {
  json: 'json',
  css: 'css', scss: 'css', less: 'css',
  html: 'html', handlebars: 'html', razor: 'html',
  typescript: 'typescript', javascript: 'typescript',
};

export const workerKindOf = (label: string): WorkerKind => KINDS[label] ?? 'editor';
