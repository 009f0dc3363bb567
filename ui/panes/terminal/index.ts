// The terminal pane: registers its body with the pane frame.

import { registerPaneBody } from '../../workspace/components/paneSlots';
import { TerminalPane } from './components/TerminalPane';
import { exposeTerminalsToTests } from './components/testReader';

registerPaneBody('terminal', TerminalPane);
exposeTerminalsToTests();
