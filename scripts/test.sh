#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
start=$(date +%s)
bash scripts/build.sh build
echo "build took $(( $(date +%s) - start )) s"
cd build
# GUI tests need a display: run the whole suite under a virtual X server.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
