#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
start=$(date +%s)
bash scripts/build.sh build
echo "build took $(( $(date +%s) - start )) s"
cd build
# No fonts at all for the tests and the tools they start: the GUI must draw every text with
# its embedded faces. (JUCE reads its font folders from JUCE_FONT_PATH, not through
# fontconfig; the test programs set it themselves too.)
export FONTCONFIG_FILE="$PWD/../tests/fixtures/no-fonts/fonts.conf"
export JUCE_FONT_PATH="$PWD/../tests/fixtures/no-fonts"
# GUI tests need a display: run the whole suite under a virtual X server.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
