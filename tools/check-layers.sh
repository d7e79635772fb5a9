#!/usr/bin/env bash
# Fails when a source file includes a folder above its own layer.
# Layers, bottom to top: dsp < model < modulation < engines < core < gui.
# The one exception: the processor creates the editor.
# tests/unit/X and tools may include their own layer and any below (tests also tests/support).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

rank() {
  case "$1" in
    dsp) echo 0 ;; model) echo 1 ;; modulation) echo 2 ;; engines) echo 3 ;; core) echo 4 ;; gui) echo 5 ;;
    *) echo -1 ;;
  esac
}

status=0
while IFS= read -r file; do
  case "$file" in
    tests/unit/*) layer="${file#tests/unit/}"; layer="${layer%%/*}" ;;
    tests/*|tools/*) continue ;;
    *) layer="${file%%/*}" ;;
  esac
  own=$(rank "$layer")
  [ "$own" -lt 0 ] && continue
  while IFS= read -r inc; do
    # The processor's createEditor is the one way into the GUI.
    [ "$file" = core/PluginProcessor.cpp ] && [ "$inc" = gui/editor/PluginEditor.h ] && continue
    top="${inc%%/*}"
    r=$(rank "$top")
    if [ "$r" -gt "$own" ]; then
      echo "$file includes $inc (layer $top is above $layer)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -E '^(dsp|model|modulation|engines|core|gui|tests/unit)/')
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
