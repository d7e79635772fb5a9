#!/usr/bin/env bash
# Fails when a source file includes a folder above its own layer.
# Layers, bottom to top: dsp < model < modulation < engines < core < gui.
# Inside gui: looks < widgets < frame < fxpanels, modpanels < editor. The two panel
# folders share a rank and include nothing of each other; a panel reaches the editor only
# through the interfaces in frame. Every gui sub-folder must have a rank here.
# Since every include points strictly down (or stays in its own folder), no two folders
# can include each other, directly or round a circle.
# No exception: the processor's createEditor is defined with the editor, in gui/editor.
# tests/unit/X and tools may include their own layer and any below (tests also tests/support);
# a GUI test may include any gui folder, since a panel's tests may build the whole editor.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The folder a path belongs to, in REPLY: its first component, or the first two under gui.
# (REPLY rather than echo: a subshell per include would make the check slow.)
folder() {
  case "$1" in
    gui/*/*) local rest="${1#gui/}"; REPLY="gui/${rest%%/*}" ;;
    *) REPLY="${1%%/*}" ;;
  esac
}

# A folder's rank, in REPLY.
rank() {
  case "$1" in
    dsp) REPLY=0 ;; model) REPLY=1 ;; modulation) REPLY=2 ;; engines) REPLY=3 ;; core) REPLY=4 ;;
    gui/looks) REPLY=5 ;; gui/widgets) REPLY=6 ;; gui/frame) REPLY=7 ;;
    gui/fxpanels|gui/modpanels) REPLY=8 ;; gui/editor) REPLY=9 ;;
    gui|gui/*) REPLY=99 ;;   # not ranked yet: every include from or into it fails
    *) REPLY=-1 ;;
  esac
}

status=0
unranked=""
# Every quoted include of every file, as "file<TAB>include", read by one awk for all files:
# a process per file or include forks thousands of times, which under load outlasted the
# test's time limit.
while IFS=$'\t' read -r file inc; do
  case "$file" in
    tests/unit/*) layer="${file#tests/unit/}"; layer="${layer%%/*}"; coarse=1 ;;
    tests/*|tools/*) continue ;;
    *) folder "$file"; layer="$REPLY"; coarse=0 ;;
  esac
  rank "$layer"; own="$REPLY"
  # GUI tests stand as one layer just above core.
  [ "$coarse" -eq 1 ] && [ "$layer" = gui ] && own=5
  [ "$own" -lt 0 ] && continue
  if [ "$own" -eq 99 ]; then
    [ "$unranked" = "$file" ] || echo "$file is in $layer, which has no layer rank"
    unranked="$file"
    status=1
    continue
  fi
  if [ "$coarse" -eq 1 ]; then
    top="${inc%%/*}"
    [ "$top" = gui ] && [ "$layer" = gui ] && continue
  else
    folder "$inc"; top="$REPLY"
  fi
  rank "$top"; r="$REPLY"
  if [ "$r" -gt "$own" ] || { [ "$r" -eq "$own" ] && [ "$top" != "$layer" ]; }; then
    echo "$file includes $inc (layer $top is not below $layer)"
    status=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -E '^(dsp|model|modulation|engines|core|gui|tests/unit)/' \
           | xargs -d '\n' -r awk 'match ($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"/) {
                 line = substr ($0, RSTART, RLENGTH); sub (/^[^"]*"/, "", line); sub (/"$/, "", line)
                 print FILENAME "\t" line }')
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
