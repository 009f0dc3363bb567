// The dialogs, menus and panels a start does not show. Each is a chunk of
// its own that loads the first time it opens, so the main view's chunk
// carries only what its first frame draws. Each sits in a boundary of its
// own: one loading never hides another that is already open.

import { lazy, Suspense, type ComponentProps, type ComponentType, type ReactNode } from 'react';

type Loaded<P> = Promise<{ default: ComponentType<P> }>;

// The named export `name` of a module, as React's lazy wants it.
function later<M, K extends keyof M>(load: () => Promise<M>, name: K) {
  type P = M[K] extends ComponentType<infer Q> ? Q : never;
  return lazy(() => load().then((m) => ({ default: m[name] as ComponentType<P> })) as Loaded<P>);
}

// Draws nothing while its chunk loads.
export function Later({ children }: { children: ReactNode }) {
  return <Suspense fallback={null}>{children}</Suspense>;
}

export const LibraryDialog = later(() => import('../../library/components/LibraryDialog'), 'LibraryDialog');
export const BookmarkManager = later(() => import('../../bookmarks/components/BookmarkManager'), 'BookmarkManager');
export const BookmarkDialog = later(() => import('../../bookmarks/components/BookmarkDialog'), 'BookmarkDialog');
export const BackdropPanel = later(() => import('../../theme/components/BackdropPanel'), 'BackdropPanel');
export const ExtensionsMenu = later(() => import('../../panes/extension/components/ExtensionsMenu'), 'ExtensionsMenu');
export const CatalogBrowser = later(() => import('../../panes/extension/components/CatalogBrowser'), 'CatalogBrowser');
export const PerfOverlay = later(() => import('../../chrome/components/PerfOverlay'), 'PerfOverlay');
export const GitManager = later(() => import('../../git/components/GitManager'), 'GitManager');

const ThemeEditor = later(() => import('../../theme/components/CustomThemeEditor'), 'CustomThemeEditor');
type ThemeEditorProps = ComponentProps<typeof import('../../theme/components/CustomThemeEditor').CustomThemeEditor>;

// The settings screen draws the editor inside itself: its boundary is here,
// so the screen stays in place while the editor loads.
export function CustomThemeEditor(props: ThemeEditorProps) {
  return <Later><ThemeEditor {...props} /></Later>;
}
