# Sourced before a sanitized build and its tests: every report is fatal,
# leaks are reported too, and only the system libraries' reports named in the
# .supp files beside this one are excused. Set for the build as well, since
# listing a test binary's cases runs it.
supp=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:print_summary=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
unset supp
