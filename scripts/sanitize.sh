#!/usr/bin/env bash
# Developer command: builds everything under a sanitizer and runs the whole test suite there
# (the Ardour tests aside: Ardour would load an instrumented plug-in without the runtime).
#   scripts/sanitize.sh address|thread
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
# Instrumented code runs several times slower: a long timeout per test.
start=$(date +%s)
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 1800 \
  -LE ardour -E '^ardour\.'
echo "the suite under the $kind sanitizer took $(( $(date +%s) - start )) s"
