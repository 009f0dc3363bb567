// The settings screen laid out once, out of sight, in idle time before its
// first opening: that first layout (the fonts its text asks for, its rules'
// first matches) costs the opening more than any later one, and the
// opening then finds it done. The copy registers no overlay, asks nothing
// of the native side, takes no key and is gone again before any frame.

import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { sectionFor } from '../model/sections';
import { SettingsView, type SettingsStores } from './SettingsScreen';

const nothing = () => {};
const NoEditor = () => null;

export function layOutSettingsOnce(stores: SettingsStores): void {
  const host = document.createElement('div');
  host.className = 'zarn-settings-unseen';
  host.setAttribute('aria-hidden', 'true');
  host.inert = true;
  document.body.append(host);
  const root = createRoot(host);
  try {
    flushSync(() => root.render(
      <SettingsView section={sectionFor(null)} onSection={nothing} version="" onNested={nothing}
        stores={stores} onSignIn={nothing} themeEditor={NoEditor} onClose={nothing} />,
    ));
    // Reading a size lays the copy out now, while it is in the page.
    void host.getBoundingClientRect();
    void host.querySelector('.zarn-settings')?.getBoundingClientRect();
  } finally {
    root.unmount();
    host.remove();
  }
}
