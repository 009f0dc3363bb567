#!/usr/bin/env bash
# Fails when a source file includes a header its folder's layer may not use
# (see layers.txt next to this script), or when a folder is not in the map.
set -euo pipefail
root=$1
map=$(dirname "$0")/layers.txt
cd "$root"

# One line per quoted include: "file<TAB>header".
includes() {
  find src config assets tools -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print0 |
    xargs -0 awk '
      FNR == 1 { printf "%s\t\n", FILENAME }  # every file, so unmapped folders show
      match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/) {
        line = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", line); sub(/"$/, "", line)
        printf "%s\t%s\n", FILENAME, line
      }'
}

includes | awk -F'\t' -v map="$map" '
  BEGIN {
    while ((getline raw < map) > 0) {
      sub(/#.*/, "", raw)
      if (raw ~ /^[ \t]*$/) continue
      if (raw ~ /^allow:/) {
        split(substr(raw, 7), pair, /[ \t]*->[ \t]*/); gsub(/[ \t]/, "", pair[1]); gsub(/[ \t]/, "", pair[2])
        allowed[pair[1] " " pair[2]] = 1
        continue
      }
      name = substr(raw, 1, index(raw, ":") - 1)
      rest = substr(raw, index(raw, ":") + 1)
      bar = index(rest, "|")
      n = split(substr(rest, 1, bar - 1), names, " ")
      for (i = 1; i <= n; i++) { layer[names[i]] = name; folders[++count] = names[i] }
      uses[name] = " " substr(rest, bar + 1) " "
    }
  }
  # The listed folder holding `path` (relative to src/ or the root): the
  # longest match, so "framework/gtk/x" is framework/gtk.
  function folder_of(path,   i, best) {
    best = ""
    for (i = 1; i <= count; i++)
      if (index(path, folders[i] "/") == 1 && length(folders[i]) > length(best)) best = folders[i]
    return best
  }
  {
    file = $1; sub(/^src\//, "", file)
    if (!(file in home)) home[file] = folder_of(file)
    from = home[file]
    if (from == "") { if (!(file in told)) { print file ": its folder is not in the layer map"; told[file] = 1; bad = 1 }; next }
    if ($2 == "") next
    to = folder_of($2)
    if (to == "" || to == from) next                    # a header next to the file, or generated
    if (index(uses[layer[from]], " " layer[to] " ")) next
    if ((from " " $2) in allowed) next
    print file " includes " $2 ": " from " (" layer[from] ") may not use " to " (" layer[to] ")"
    bad = 1
  }
  END { if (bad) exit 1; print "layers ok" }'
