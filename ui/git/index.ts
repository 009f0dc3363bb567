// The git tools of the interface: the terminal header's badges. The panel
// (components/GitManager) loads at the application root when first opened.

import { registerHeaderBadges } from '../workspace/components/paneSlots';
import { GitBadges } from './components/GitBadges';

registerHeaderBadges(GitBadges);
