// Libraries underneath the program (GLib, GIO, and what is built on them) log
// through GLib's structured log writer; this routes those records into the
// installed backend, so they reach the same file under the same filter and
// nothing is printed to standard error.
#pragma once

namespace zarn::log {

// Installs the writer once per process (GLib allows only one); later calls
// do nothing.
void forward_glib_logs();

}  // namespace zarn::log
