#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install build --prefix <prefix>` does,
# checks the installed tree and its desktop entry, moves the tree to another prefix (an
# installation must find its files relative to itself) and starts it from there with a fresh
# HOME: it opens its library in the user's data folder and loads the bundled controller, whose
# first start makes the user's rig from the shipped demo. That rig, once edited, is the user's:
# a build and a second install leave it as it is, and the next start reads it.
set -euo pipefail

build_dir=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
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

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$HOME"
rig="$XDG_CONFIG_HOME/Kestrune/Kestrune Active.rig"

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
for product in "Kestrune Active" LUXAN; do
    cmp -s "$source_dir/src/platform/standin/bundled.standin" "$prefix/lib/kestrune-setlist/lighting/$product/VST32/$product.standin" ||
        fail "the installed $product.standin is not the source tree's"
done
[ -e "$rig" ] && fail "the install wrote the user's rig"
file "$prefix/share/icons/hicolor/256x256/apps/kestrune-setlist.png" | grep -q "PNG image data, 256 x 256" ||
    fail "the icon is not a 256 x 256 PNG"

unset KE_REGISTRY_FILE
export KE_STANDIN_LOG="$work/standin.log"
title="Kestrune Setlist V1.9.5"
lighting_title="Kestrune Active"
source "$(dirname "$0")/program.sh"

# Starts the installed program by its name, from another folder, as the desktop entry's Exec
# line does, and waits for its window and its controller.
start_installed() {
    rm -f "$work/standin.log"
    # The program runs once per user, and a test run is one user: another test's copy is waited for.
    for _ in $(seq 120); do
        another_instance_runs || break
        sleep 0.5
    done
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
    answer_boxes "$1"
    for _ in $(seq 600); do
        grep -q "registerHostCallbacks set" "$work/standin.log" 2>/dev/null && break
        sleep 0.1
    done
    grep -q "registerHostCallbacks set" "$work/standin.log" 2>/dev/null || fail "the bundled controller was not loaded"
}

# "Track library is empty" and the start-up tip.
start_installed 2

cmp -s "$XDG_DATA_HOME/Kestrune/Kestrune.db" "$prefix/lib/kestrune-setlist/Kestrune.db" ||
    fail "the library in the data folder is not the supplied one"

# The plug-in loader's lines are in the program's log, not on the terminal, nor are JACK's.
grep -q "Creating VST instance: Kestrune Active" "$XDG_STATE_HOME/Kestrune/Kestrune.log" ||
    fail "the program's log has no plug-in loader lines"
grep -iE "vst|jack" "$work/app.log" && fail "the plug-in loader or JACK wrote to the terminal"

# Docks match the window to the menu entry by its class.
window_class=$(xprop -id "$(window_titled "$title")" WM_CLASS | sed 's/^WM_CLASS(STRING) = //')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/kestrune-setlist.desktop")
echo "window class: $window_class, the entry's: $entry_class"
[ -n "$entry_class" ] && echo "$window_class" | grep -qF "\"$entry_class\"" ||
    fail "the window's class $window_class is not the desktop entry's '$entry_class'"

# The first start made the rig from the demo: the lines after "rig=user".
sed '1,/^rig=user$/d' "$source_dir/src/platform/standin/bundled.standin" >"$work/demo.rig"
cmp -s "$work/demo.rig" "$rig" || fail "the first start did not make $rig from the demo"
grep "^Line \|^Not read\|^The demo rig" "$work/standin.log" && fail "the demo rig has lines the controller did not take"
stop_app

# The user's edit, with a mistyped line, outlives a build and a second install.
sed -i 's/^preset=Front Wash\/Red: .*/presets=Front Wash\/Red: 1=200 2=0 3=0/' "$rig"
cp "$rig" "$work/edited.rig"
cmake "$build_dir" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "the configure step failed"; }
cmake --build "$build_dir" --target ke_standin_KestruneActive ke_standin_LUXAN >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "the build failed"; }
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "the second install failed"; }
cmp -s "$work/edited.rig" "$rig" || fail "a build and an install changed the user's rig"

start_installed 0
line=$(grep -n "^presets=" "$rig" | cut -d: -f1)
grep -qxF "Line $line not understood: 'presets=Front Wash/Red: 1=200 2=0 3=0'" "$work/standin.log" ||
    fail "the controller did not read the edited rig: $(cat "$work/standin.log")"
stop_app
cmp -s "$work/edited.rig" "$rig" || fail "the program changed the user's rig"
echo "PASS"
