// The media pane: registers its body with the pane frame.

import { registerPaneBody } from '../../workspace/components/paneSlots';
import { MediaPane } from './components/MediaPane';

registerPaneBody('media', MediaPane);
