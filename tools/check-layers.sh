#!/usr/bin/env bash
# Fails when a source file includes a folder above its own layer.
# Layers, bottom to top: dsp < model < modulation < engines < core < gui.
# The one exception: the processor creates the editor.
# tests/unit/X and tools may include their own layer and any below (tests also tests/support).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# A table, not a function: a $(...) per include forks thousands of shells, which under load
# took longer than the test's time limit.
declare -A rank=([dsp]=0 [model]=1 [modulation]=2 [engines]=3 [core]=4 [gui]=5)

status=0
# Every quoted include of every file, as "file<TAB>include", read by one sed for all files.
while IFS=$'\t' read -r file inc; do
  case "$file" in
    tests/unit/*) layer="${file#tests/unit/}"; layer="${layer%%/*}" ;;
    tests/*|tools/*) continue ;;
    *) layer="${file%%/*}" ;;
  esac
  own=${rank[$layer]:--1}
  [ "$own" -lt 0 ] && continue
  # The processor's createEditor is the one way into the GUI.
  [ "$file" = core/PluginProcessor.cpp ] && [ "$inc" = gui/editor/PluginEditor.h ] && continue
  top="${inc%%/*}"
  r=${rank[$top]:--1}
  if [ "$r" -gt "$own" ]; then
    echo "$file includes $inc (layer $top is above $layer)"
    status=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -E '^(dsp|model|modulation|engines|core|gui|tests/unit)/' \
           | xargs -d '\n' -r awk 'match ($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"/) {
                 line = substr ($0, RSTART, RLENGTH); sub (/^[^"]*"/, "", line); sub (/"$/, "", line)
                 print FILENAME "\t" line }')
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
