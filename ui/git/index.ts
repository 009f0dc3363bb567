// The git tools of the interface: the terminal header's badges. The panel
// itself is mounted once at the application root.

import { registerHeaderBadges } from '../workspace/components/paneSlots';
import { GitBadges } from './components/GitBadges';

registerHeaderBadges(GitBadges);

export { GitManager } from './components/GitManager';
