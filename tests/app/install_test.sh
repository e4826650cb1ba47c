#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install build --prefix <prefix>` does,
# checks the installed tree and its desktop entry, moves the tree to another prefix (an
# installation must find its files relative to itself) and starts it from there with a fresh
# HOME: it opens its library in the user's data folder and loads the bundled controller.
set -euo pipefail

build_dir=$1
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/app.log" ] && { echo "--- program output:"; tail -40 "$work/app.log"; }
    exit 1
}

cmake --install "$build_dir" --prefix "$work/installed" >"$work/install.log" || { cat "$work/install.log"; fail "the install failed"; }

mv "$work/installed" "$work/prefix"
prefix="$work/prefix"
for file in bin/kestrune-setlist lib/kestrune-setlist/Kestrune.db lib/kestrune-setlist/registry.conf \
    "lib/kestrune-setlist/lighting/Kestrune Active/VST32/Kestrune Active.so" \
    "lib/kestrune-setlist/lighting/Kestrune Active/VST32/Kestrune Active.standin" \
    "lib/kestrune-setlist/lighting/LUXAN/VST32/LUXAN.so" \
    share/applications/kestrune-setlist.desktop share/icons/hicolor/256x256/apps/kestrune-setlist.png; do
    [ -f "$prefix/$file" ] || fail "the install has no $file"
done
[ -x "$prefix/bin/kestrune-setlist" ] || fail "the installed program cannot be run"
find "$prefix" -name '*.log' | grep -q . && fail "the install holds call logs: $(find "$prefix" -name '*.log')"
desktop-file-validate "$prefix/share/applications/kestrune-setlist.desktop" || fail "the desktop entry is not valid"
file "$prefix/share/icons/hicolor/256x256/apps/kestrune-setlist.png" | grep -q "PNG image data, 256 x 256" ||
    fail "the icon is not a 256 x 256 PNG"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
unset KE_REGISTRY_FILE
export KE_STANDIN_LOG="$work/standin.log"
title="Kestrune Setlist V1.9.5"
lighting_title="Kestrune Active"
source "$(dirname "$0")/program.sh"

# The program runs once per machine: another test's copy (another build's) is waited for.
for _ in $(seq 120); do
    another_instance_runs || break
    sleep 0.5
done

# Started by its name, from another folder, as the desktop entry's Exec line does.
(cd / && PATH="$prefix/bin:$PATH" exec kestrune-setlist) >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 600); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid" && code=0 || code=$?
        app_pid=""
        fail "the program ended during start-up with exit code $code"
    fi
    [ -n "$(window_titled "$title")" ] && break
    sleep 0.1
done
[ -n "$(window_titled "$title")" ] || fail "no window titled '$title'"
# "Track library is empty" and the start-up tip.
answer_boxes 2

cmp -s "$XDG_DATA_HOME/Kestrune/Kestrune.db" "$prefix/lib/kestrune-setlist/Kestrune.db" ||
    fail "the library in the data folder is not the supplied one"
for _ in $(seq 600); do
    grep -q "registerHostCallbacks set" "$work/standin.log" 2>/dev/null && break
    sleep 0.1
done
grep -q "registerHostCallbacks set" "$work/standin.log" 2>/dev/null || fail "the bundled controller was not loaded"
stop_app
echo "PASS"
