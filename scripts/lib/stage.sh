# Sourced by the scripts that run CI's stages. `stage NAME COMMAND...` runs
# the command and adds its name, wall-clock time, CPU time and exit status to
# the file $ZARN_STAGE_LOG names (one file shared by the scripts a run
# calls), and returns the command's status. `stage_report` prints that file
# as a table; CPU time near twice the wall-clock time on two cores means the
# stage was held up by the processor, far below it that it waited. Set up by
# `stage_log_own`, which makes the file and prints it on exit unless a
# caller already made one: each stage is printed once, at the end of the
# outermost script.

# CPU seconds (in hundredths) of this shell's finished children, read
# without starting a process.
stage_children_cpu() {
  local fields
  read -r -a fields </proc/$$/stat
  echo $((fields[15] + fields[16]))
}

stage() {
  local name=$1 start cpu status=0
  shift
  start=$(date +%s)
  cpu=$(stage_children_cpu)
  "$@" || status=$?
  if [ -n "${ZARN_STAGE_LOG:-}" ]; then
    printf '%s\t%s\t%s\t%s\n' "$name" "$(($(date +%s) - start))" "$((($(stage_children_cpu) - cpu + 50) / 100))" "$status" \
      >>"$ZARN_STAGE_LOG"
  fi
  return $status
}

stage_report() {
  [ -s "${ZARN_STAGE_LOG:-}" ] || return 0
  echo "== time of each stage on $(nproc) cores (wall clock, CPU time, exit status)"
  awk -F'\t' '{ wall += $2; cpu += $3; printf "%-16s %4d:%02d  %5d:%02d  %s\n", $1, $2 / 60, $2 % 60, $3 / 60, $3 % 60, $4 }
    END { printf "%-16s %4d:%02d  %5d:%02d\n", "total", wall / 60, wall % 60, cpu / 60, cpu % 60 }' "$ZARN_STAGE_LOG"
}

stage_log_own() {
  [ -z "${ZARN_STAGE_LOG:-}" ] || return 0
  ZARN_STAGE_LOG=$(mktemp)
  export ZARN_STAGE_LOG
  trap 'stage_report; rm -f "$ZARN_STAGE_LOG"' EXIT
}
