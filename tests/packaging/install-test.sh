#!/usr/bin/env bash
# Usage: install-test.sh CMAKE BUILD_DIR
# Installs the build twice, with a stand-in update-desktop-database first on
# PATH that writes down every folder it is asked to refresh:
#   1. staged: DESTDIR=<tmp>/stage, prefix a folder that does not exist
#   2. plain: prefix <tmp>/prefix
# and checks what each wrote, where, and that the build tree is untouched
# (install_manifest.txt, CMake's own list for uninstalling, aside).
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check WHAT ACTUAL EXPECTED
  if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1"; echo "  got:      $2"; echo "  expected: $3"; failures=$((failures + 1)); fi
}

mkdir -p "$work/tools"
cat > "$work/tools/update-desktop-database" <<STUB
#!/bin/sh
for arg; do case "\$arg" in -*) ;; *) echo "\$arg" >> "$work/refreshed" ;; esac; done
STUB
chmod +x "$work/tools/update-desktop-database"
export PATH="$work/tools:$PATH"

# What changed in the build tree's own install folders since the mark.
touch "$work/mark"
sleep 1
build_tree_changes() {
  find "$build" -maxdepth 1 -newer "$work/mark" -not -path "$build" -not -name install_manifest.txt -printf '%P\n'
  find "$build/packaging" -newer "$work/mark" -printf 'packaging/%P\n'
}

# 1. Staged.
live_prefix="/opt/zarn-install-test-$$"
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix "$live_prefix" > "$work/staged.log"
staged="$work/stage$live_prefix"
check "the program is staged" "$(test -x "$staged/bin/zarn" && echo yes)" yes
check "the desktop entry is staged" "$(test -f "$staged/share/applications/zarn.desktop" && echo yes)" yes
check "the entry runs the installed path, not the staged one" \
  "$(grep '^Exec=' "$staged/share/applications/zarn.desktop")" "Exec=\"$live_prefix/bin/zarn\" %u"
check "the icons are staged" "$(cd "$staged/share/icons/hicolor" && ls 32x32/apps scalable/apps | tr '\n' ' ')" \
  "32x32/apps: zarn.png  scalable/apps: zarn.svg "
check "nothing is refreshed in a staged install" "$(cat "$work/refreshed" 2>/dev/null)" ""
check "no mime cache is written in a staged install" "$(find "$work/stage" -name mimeinfo.cache)" ""
check "nothing lands outside DESTDIR" "$(test -e "$live_prefix" && echo "$live_prefix exists")" ""
check "the manifest lists the staged entry" \
  "$(grep -c "^$staged/share/applications/zarn.desktop\$" "$build/install_manifest.txt")" 1
check "the staged install writes nothing into the build tree" "$(build_tree_changes)" ""

# 2. Plain, into a prefix of the test's.
"$cmake" --install "$build" --prefix "$work/prefix" > "$work/plain.log"
check "the entry is installed" "$(grep '^Exec=' "$work/prefix/share/applications/zarn.desktop")" \
  "Exec=\"$work/prefix/bin/zarn\" %u"
check "the prefix's desktop database is refreshed" "$(cat "$work/refreshed" 2>/dev/null)" "$work/prefix/share/applications"
check "the plain install writes nothing into the build tree" "$(build_tree_changes)" ""

if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all install checks passed"
