// The task panes: registers the "tasks" body with the pane frame, bound to
// the program's task queue.

import { taskQueueStore } from '../state/stores';
import { registerPaneBody } from '../workspace/components/paneSlots';
import { tasksPaneFor } from './components/TasksPane';

registerPaneBody('tasks', tasksPaneFor(taskQueueStore));
