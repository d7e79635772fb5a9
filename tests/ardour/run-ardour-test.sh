#!/usr/bin/env bash
# Host test in Ardour 7 (Debian's build):
#   1. Ardour's own plug-in scanner indexes the plug-in; its cache entry must show our
#      name, vendor and I/O.
#   2. A headless Ardour Lua session (Dummy backend playing sine waves) puts the plug-in
#      on a stereo track and checks that non-silent, finite audio comes out of it, that
#      no process cycle of its first second overran, and that a user preset saved and
#      loaded through Ardour brings a changed parameter back (without hanging Ardour).
#
# Usage: run-ardour-test.sh vst3 <path to "ZV-KALDO3 free.vst3" bundle> <scratch dir>
#        run-ardour-test.sh vst2 <path to the VST2 .so> <scratch dir>
#
# Everything Ardour writes (config, caches, session) stays in <scratch dir>/ardour-<format>,
# which is wiped first, so a run neither reads nor changes the user's Ardour setup.
# Exit 0: pass; 1: fail; 2: bad usage; 77: Ardour 7 is not installed.

set -euo pipefail

readonly EXPECT_NAME="ZV-KALDO3 free"
readonly EXPECT_VENDOR="ZV-Plugins"
readonly ARDOUR_LIB=/usr/lib/ardour7
readonly ARDOUR_LUA=/usr/bin/ardour7-lua

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ $# -ne 3 ]]; then
    echo "usage: $0 vst3|vst2 <plug-in path> <scratch dir>" >&2
    exit 2
fi
format="$1"
plugin="$2"
scratch="$3"

fail() {
    echo "FAIL [ardour $format]: $*" >&2
    exit 1
}

# Prints a log file indented, for failure reports.
show_log() {
    echo "---- $1 ----" >&2
    sed 's/^/  /' "$2" >&2 || true
    echo "----" >&2
}

case "$format" in
    vst3)
        scanner="$ARDOUR_LIB/ardour-vst3-scanner"
        [[ -d "$plugin" ]] || fail "no VST3 bundle at '$plugin'"
        ;;
    vst2)
        scanner="$ARDOUR_LIB/ardour-vst-scanner"
        [[ -f "$plugin" ]] || fail "no VST2 plug-in file at '$plugin'"
        ;;
    *)
        echo "unknown format '$format' (vst3 or vst2)" >&2
        exit 2
        ;;
esac

for tool in "$scanner" "$ARDOUR_LUA"; do
    if [[ ! -x "$tool" ]]; then
        echo "SKIP [ardour $format]: $tool is missing (Debian package 'ardour')" >&2
        exit 77
    fi
done

work="$scratch/ardour-$format"
rm -rf "$work"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

# A private home for Ardour: config, caches and plug-in folders are all here.
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
unset VST_PATH VST3_PATH LXVST_PATH ARDOUR_LUA_PATH
# Neither the scanner nor the session needs a display; keep a developer's desktop out of it.
unset DISPLAY WAYLAND_DISPLAY

# A private copy of the plug-in in a folder Ardour searches.
case "$format" in
    vst3)
        export VST3_PATH="$HOME/.vst3"
        installed="$VST3_PATH/$(basename "$plugin")"
        mkdir -p "$VST3_PATH"
        cp -R "$plugin" "$installed"
        ;;
    vst2)
        export LXVST_PATH="$work/lxvst"
        installed="$LXVST_PATH/$(basename "$plugin")"
        mkdir -p "$LXVST_PATH"
        cp "$plugin" "$installed"
        ;;
esac
# Ardour trusts a cache entry only if it is newer than the plug-in, and the scanner stamps
# its cache file with whole seconds: a copy made in the same second would look newer and
# the session would ignore the plug-in. Backdate the copy.
find "$installed" -exec touch -h -d "@$(($(date +%s) - 600))" {} +

cp "$here/zv_probe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/zv_probe.lua"

# Seconds, one decimal, between two `date +%s%N` stamps.
secs() {
    local ds=$((($2 - $1) / 100000000))
    echo "$((ds / 10)).$((ds % 10))"
}

t0=$(date +%s%N)

# ---- 1. scan ---------------------------------------------------------------------------

scan_log="$work/scan.log"
set +e
LD_LIBRARY_PATH="$ARDOUR_LIB${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    timeout 60 "$scanner" -f -v "$installed" >"$scan_log" 2>&1
rc=$?
set -e
if [[ $rc -ne 0 ]]; then
    show_log "scanner output" "$scan_log"
    [[ $rc -eq 124 ]] && fail "$(basename "$scanner") timed out after 60 s"
    fail "$(basename "$scanner") exited with $rc"
fi

mapfile -t caches < <(find "$XDG_CACHE_HOME" -type f \( -name '*.v3i' -o -name '*.v2i' \) | sort)
if [[ ${#caches[@]} -ne 1 ]]; then
    show_log "scanner output" "$scan_log"
    echo "files in the cache folder:" >&2
    find "$XDG_CACHE_HOME" -type f >&2
    [[ ${#caches[@]} -eq 0 ]] && fail "Ardour's scanner indexed nothing: it could not load the plug-in"
    fail "expected one scanner cache file, found ${#caches[@]}"
fi
cache="${caches[0]}"
cp "$cache" "$work/scan-cache.xml"

# Value of an attribute of the plug-in's info element in the cache file (first one wins).
attr() {
    grep -o "[[:space:]]$1=\"[^\"]*\"" "$cache" | head -n 1 | sed 's/^[^"]*"//; s/"$//'
}

errors=()
expect() { # what, actual, wanted
    if [[ "$2" != "$3" ]]; then
        errors+=("$1 is '$2', expected '$3'")
    fi
}

# Stereo in and out, a mono side-chain and MIDI in. Ardour counts channels: for VST3 the
# side-chain bus is n_aux_inputs; VST2 has no buses, so there it is the third input.
case "$format" in
    vst3)
        grep -q '<VST3Info' "$cache" || { show_log "cache" "$cache"; fail "no VST3Info in the scanner cache"; }
        expect "name" "$(attr name)" "$EXPECT_NAME"
        expect "vendor" "$(attr vendor)" "$EXPECT_VENDOR"
        expect "main audio inputs" "$(attr n_inputs)" 2
        expect "side-chain audio inputs" "$(attr n_aux_inputs)" 1
        expect "audio outputs" "$(attr n_outputs)" 2
        expect "MIDI inputs" "$(attr n_midi_inputs)" 1
        ;;
    vst2)
        grep -q '<VST2Info' "$cache" || { show_log "cache" "$cache"; fail "no VST2Info in the scanner cache"; }
        expect "name" "$(attr name)" "$EXPECT_NAME"
        expect "creator" "$(attr creator)" "$EXPECT_VENDOR"
        expect "audio inputs" "$(attr n_inputs)" 3
        expect "audio outputs" "$(attr n_outputs)" 2
        expect "MIDI inputs" "$(attr n_midi_inputs)" 1
        ;;
esac

if [[ ${#errors[@]} -gt 0 ]]; then
    show_log "scanner cache $(basename "$cache")" "$cache"
    for e in "${errors[@]}"; do echo "  $e" >&2; done
    fail "scanner: ${#errors[@]} mismatch(es) in what Ardour indexed"
fi
t1=$(date +%s%N)
echo "ardour $format scan: ok ($(attr name) by $(attr vendor)$(attr creator); $(secs "$t0" "$t1") s)"

# ---- 2. process audio ------------------------------------------------------------------

session_log="$work/session.log"
set +e
timeout -k 10 90 "$ARDOUR_LUA" "$here/session-test.lua" "$format" "$EXPECT_NAME" "$work/session" \
    >"$session_log" 2>&1
rc=$?
set -e
if [[ $rc -ne 0 ]] || ! grep -q '^PASS: ' "$session_log"; then
    show_log "Ardour Lua session output" "$session_log"
    if [[ $rc -eq 124 || $rc -eq 137 ]]; then
        grep -q '^preset: loading' "$session_log" && ! grep -q '^preset: load_preset returned' "$session_log" &&
            fail "Ardour hung in load_preset of the plug-in's user preset (killed after 90 s)"
        fail "the Ardour session timed out after 90 s"
    fi
    fail "audio through the plug-in in an Ardour session (exit $rc)"
fi
t2=$(date +%s%N)
grep -E '^(plug-in|insert|input|output|start-up|preset)[ :]' "$session_log" | sed 's/^/  /'
echo "ardour $format process: ok ($(secs "$t1" "$t2") s)"
echo "PASS [ardour $format]"
