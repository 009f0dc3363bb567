# Sourced by the window benchmarks' launchers (bench/<name>): finds the
# programs they measure and starts their script as the window tests start
# theirs, under a display, session bus and WebKitWebDriver of its own.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The program of build folder $1 (a path relative to the checkout, or an
# absolute one); says how to build it and exits when there is none. $2 is
# the kind of build wanted: test-mode (the default), release or any.
bench_program() {
  local dir=$1 kind=${2:-test-mode} how
  case "$dir" in /*) ;; *) dir="$bench_root/$dir" ;; esac
  if [ ! -x "$dir/zarn" ]; then
    case "$kind" in
      test-mode) how="ZARN_AUTOMATION=ON BUILD_DIR=$dir scripts/build" ;;
      *) how="BUILD_DIR=$dir scripts/build" ;;
    esac
    [ "$kind" = any ] && kind="" || kind="$kind "
    echo "bench/$(basename "$0"): no ${kind}program at $dir/zarn ($how)" >&2
    exit 1
  fi
  echo "$dir/zarn"
}

# Runs bench/$1 (a node script) under the window tests' display, at most $2
# seconds.
bench_run() {
  local e2e="$bench_root/tests/e2e"
  "$bench_root/scripts/npm-ci-if-changed" "$e2e" --ignore-scripts --loglevel=error
  exec timeout "$2" "$e2e/with-display" node "$bench_root/bench/$1"
}
