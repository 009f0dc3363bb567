// The line the "⚙ build" badge types: configure and build in the terminal's
// current folder, chained the way the shell that really runs in the pane
// understands (a pane asked for "pwsh" may run bash where there is none).

import { shellFamilyOf } from '../../base/model/shellQuoting';

export const POSIX_BUILD_LINE = 'cmake -S . -B build && cmake --build build';
export const POWERSHELL_BUILD_LINE = 'cmake -S . -B build; if ($?) { cmake --build build }';

export const buildLineFor = (program: string | undefined): string =>
  shellFamilyOf(program) === 'powershell' ? POWERSHELL_BUILD_LINE : POSIX_BUILD_LINE;
