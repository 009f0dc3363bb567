// The task panes: registers the "tasks" body with the pane frame, bound to
// the program's task queue; the body loads when the first task pane is shown.

import { lazy } from 'react';
import { registerPaneBody } from '../workspace/components/paneSlots';

registerPaneBody('tasks', lazy(() => import('./components/TasksPane').then((m) => ({ default: m.ProgramTasksPane }))));
