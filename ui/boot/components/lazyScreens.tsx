// The dialogs, menus and panels a start does not show. Each is a chunk of
// its own that loads the first time it opens (or earlier, fetched in idle
// time: ./prefetchScreens), so the main view's chunk carries only what its
// first frame draws. Each sits in a boundary of its own: one loading never
// hides another that is already open.

import { Suspense, type ComponentProps, type ReactNode } from 'react';
import { preloadable as later } from '../../base/components/preloadable';
import type { SettingsStores } from '../../settings/components/SettingsScreen';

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
export const ProgramPalette = later(() => import('../../palette/components/ProgramPalette'), 'default');
export const ProgramCommandCenter = later(() => import('../../palette/components/ProgramCommandCenter'), 'default');
export const SettingsScreen = later(() => import('../../settings/components/SettingsScreen'), 'SettingsScreen');
// Lays the settings screen out once, unseen, so its first opening finds that done.
export const layOutSettingsOnce = (stores: SettingsStores): Promise<void> =>
  import('../../settings/components/layOutOnce').then((m) => m.layOutSettingsOnce(stores));

const ThemeEditor = later(() => import('../../theme/components/CustomThemeEditor'), 'CustomThemeEditor');
type ThemeEditorProps = ComponentProps<typeof import('../../theme/components/CustomThemeEditor').CustomThemeEditor>;

// The settings screen draws the editor inside itself: its boundary is here,
// so the screen stays in place while the editor loads.
export function CustomThemeEditor(props: ThemeEditorProps) {
  return <Later><ThemeEditor {...props} /></Later>;
}
