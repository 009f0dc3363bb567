// The entry chunk: installs the test hook in the test-mode program and
// mounts the interface's root.

import { createRoot } from 'react-dom/client';
import { installTestHook } from '../ipc';
import { App } from '../app/App';

installTestHook();

const root = document.getElementById('root');
if (root) createRoot(root).render(<App />);
