#!/usr/bin/env bash
# Developer command: builds everything under a sanitizer and runs the threading,
# parsing and memory tests there.   scripts/sanitize.sh address|thread
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:?usage: scripts/sanitize.sh address|thread}"
dir="build-$kind"
bash scripts/install-deps.sh
bash scripts/build.sh "$dir" -DZV_SANITIZER="$kind" -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
cd "$dir"
# Threading: value maps, lists, the scope queues and stress tests; parsing: state blobs, settings files,
# documents; memory: the VST2 plug-in answering speaker-arrangement queries; the shared looks asked
# from two threads and the wave-shape grid outliving its selector; the shape editor let go of mid-drag
# and the shaper and notepad windows closing with their panels.
xvfb-run -a ctest --output-on-failure --parallel "$(nproc)" \
  -R 'SharedLooks|ShapeSelector|ShapeEditPanel|ShaperEditorWindow|NotePanel|ValueMaps|MasterData|ModSrcData|Stress|Threading|Scope|Robustness|StateDocument|StateRoundTrip|vst2\.speakers$|BuiltVst2'
