#!/usr/bin/env bash
# Fails when a file outside src/framework/gtk includes GTK, GDK or WebKit.
set -u
root=$1
hits=$(grep -rnE '#include[[:space:]]*[<"](gtk/|gdk/|webkit2/|webkit/|JavaScriptCore/|jsc/)' "$root/src" "$root/assets" "$root/config" 2>/dev/null \
  | grep -v "^$root/src/framework/gtk/")
if [ -n "$hits" ]; then
  echo "display headers outside src/framework/gtk:"
  echo "$hits"
  exit 1
fi
echo "layering ok"
