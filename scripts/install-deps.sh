#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need, from Debian's packages.
# Idempotent and quiet when all is there already.
set -euo pipefail

packages=(
  juce-modules-source juce-modules-source-data juce-tools
  cmake ninja-build g++ pkg-config libgtest-dev patch
  fonts-croscore xvfb xauth ardour valgrind
  # headers JUCE's modules include beyond what juce-modules-source pulls in
  libfontconfig1-dev libxcursor-dev libxcomposite-dev libxrender-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
