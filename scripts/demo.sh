#!/usr/bin/env bash
# Installs the dependencies, builds both plug-ins, installs them under ~/.vst3 and
# ~/.vst, and renders a short demo signal through the installed VST3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh build

art=build/ZvKaldo3_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/ZV-KALDO3 free.vst3"
cp -r "$art/VST3/ZV-KALDO3 free.vst3" "$HOME/.vst3/"
cp "$art/VST/ZV-KALDO3 free.so" "$HOME/.vst/"
echo "installed: $HOME/.vst3/ZV-KALDO3 free.vst3"
echo "installed: $HOME/.vst/ZV-KALDO3 free.so"

out="$PWD/build/demo.wav"
echo "rendering a 2 s sine through the installed VST3:"
build/zvhost info "$HOME/.vst3/ZV-KALDO3 free.vst3" > build/demo-info.txt
sed -n '1,12p' build/demo-info.txt
build/zvhost render "$HOME/.vst3/ZV-KALDO3 free.vst3" --signal sine --freq 220 --amp 0.5 --seconds 2 \
  --rate 48000 --block 256 --out "$out"

# The "Init" preset (the default state) in the preset folder, unless one is there already:
# the folder the settings name, else the documents folder's "ZV-Plugins/ZV-KALDO3 free".
settings="${XDG_CONFIG_HOME:-$HOME/.config}/ZV-Plugins/ZV-KALDO3free.ini"
folder=""
if [ -f "$settings" ]; then
  folder=$(sed -n 's/.*name="presetLocation" val="\([^"]*\)".*/\1/p' "$settings" | head -n 1 \
    | sed 's/&quot;/"/g; s/&apos;/'"'"'/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g')
fi
if [ -z "$folder" ]; then
  docs=""
  if [ -f "$HOME/.config/user-dirs.dirs" ]; then
    docs=$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$HOME/.config/user-dirs.dirs" | head -n 1)
    docs="${docs/#\$HOME/$HOME}"
  fi
  folder="${docs:-$HOME/Documents}/ZV-Plugins/ZV-KALDO3 free"
fi
build/zvhost save-preset "$HOME/.vst3/ZV-KALDO3 free.vst3" "$folder/Init.zvkld3fr"
