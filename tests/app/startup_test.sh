#!/usr/bin/env bash
# Starts the real program on the test display, the way a user would, and checks its window,
# that the window position survives a clean exit, that a second launch opens nothing, that the
# bundled lighting controller runs, and that without lighting software the program ends.
set -euo pipefail

app_binary=$1
close_request=$2 # sends a window the close button's request
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$work/bin"
# The program looks for its library beside the executable: give it a folder of its own.
cp "$app_binary" "$work/bin/"
for extra in "$(dirname "$app_binary")"/*; do
    [ "$extra" = "$app_binary" ] || cp -r "$extra" "$work/bin/"
done
app="$work/bin/$(basename "$app_binary")"
title="Kestrune Setlist V1.9.5"
settings="$HOME/.Kestrune/Kestrune.settings"

fail() {
    echo "FAIL: $*"
    if [ -f "$work/app.log" ]; then
        echo "--- program output:"
        tail -40 "$work/app.log"
    fi
    exit 1
}

main_window_id() {
    xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true
}

# Starts the program and answers every box it shows (with Return), until its main window
# is up and no box has come for a while. Boxes may come before the window is shown.
start_app() {
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    local quiet=0 id name answered
    main_window=""
    for _ in $(seq 600); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && code=0 || code=$?
            app_pid=""
            fail "the program ended during start-up with exit code $code"
        fi
        answered=0
        for id in $(xdotool search --onlyvisible --name "." 2>/dev/null || true); do
            name=$(xdotool getwindowname "$id" 2>/dev/null || true)
            case "$name" in
                "$title"|"") ;;
                *)
                    echo "box: $name"
                    xdotool windowfocus --sync "$id" 2>/dev/null || true
                    xdotool key --window "$id" Return 2>/dev/null || true
                    xdotool key Return 2>/dev/null || true
                    answered=1
                    sleep 0.3
                    ;;
            esac
        done
        main_window=$(main_window_id)
        if [ $answered -eq 0 ] && [ -n "$main_window" ]; then
            quiet=$((quiet + 1))
            [ $quiet -ge 15 ] && return 0
        else
            quiet=0
        fi
        sleep 0.1
    done
    [ -n "$main_window" ] || fail "no window titled '$title' after 60 seconds"
}

# Ends the program by a quit request of the system (SIGINT) or, with "close", by the close
# button's request to the main window.
stop_app() {
    if [ "${1:-}" = close ]; then
        "$close_request" "$main_window" || fail "could not send the close request"
    else
        kill -INT "$app_pid"
    fi
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after a quit request"
    wait "$app_pid" || fail "the program ended with an error after a quit request"
    app_pid=""
}

geometry() {
    xdotool getwindowgeometry --shell "$1" | tr '\n' ' '
}

"$close_request" --intern || fail "could not prepare the close protocol's atoms"

# First start: 900 x 700, centred on the 1280 x 800 screen.
start_app
eval "$(xdotool getwindowgeometry --shell "$main_window")"
[ "$WIDTH" = 900 ] && [ "$HEIGHT" = 700 ] || fail "first window is ${WIDTH}x${HEIGHT}, not 900x700"
echo "first start: $(geometry "$main_window")"

# The bundled stand-in lighting controller was found, loaded and given the host's callbacks;
# while an audio device runs the graph, it sees the play head's tempo.
standin_log="$work/bin/lighting/Kestrune Active/VST32/standin.log"
grep -q "registerHostCallbacks set" "$standin_log" 2>/dev/null || fail "the lighting controller was not started"
if [ -n "${KE_JACK_RUNNING:-}" ]; then
    for _ in $(seq 50); do
        grep -q "processTempo 120.000" "$standin_log" && break
        sleep 0.1
    done
    grep -q "processTempo 120.000" "$standin_log" || fail "the lighting controller saw no tempo while the graph played"
fi

# A second launch while the first runs opens no window and ends.
timeout 20 "$app" >"$work/second.log" 2>&1 || fail "the second launch did not end by itself"
count=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l || true)
[ "$count" = 1 ] || fail "$count main windows after a second launch"

# Move, quit cleanly (as the system asks), and the next start comes back where it was left.
xdotool windowmove --sync "$main_window" 40 30
sleep 0.5
stop_app
grep -q 'name="mainWindowPos"' "$settings" || fail "mainWindowPos was not saved"
saved=$(sed -n 's/.*name="mainWindowPos" val="\([^"]*\)".*/\1/p' "$settings")
echo "saved position: $saved"
[ "$saved" = "40 30 900 700" ] || fail "saved position is '$saved'"

start_app
eval "$(xdotool getwindowgeometry --shell "$main_window")"
echo "second start: $(geometry "$main_window")"
[ "$X" = 40 ] && [ "$Y" = 30 ] || fail "window restored at $X,$Y instead of 40,30"

# The close button takes the same way out: the program ends with code 0 and keeps the position.
xdotool windowmove --sync "$main_window" 60 70
sleep 0.5
stop_app close
saved=$(sed -n 's/.*name="mainWindowPos" val="\([^"]*\)".*/\1/p' "$settings")
echo "saved position after the close button: $saved"
[ "$saved" = "60 70 900 700" ] || fail "saved position after the close button is '$saved'"

# Without lighting software the program says so and, once "Quit" is pressed, ends with code 1.
: >"$work/empty-registry.conf"
KE_REGISTRY_FILE="$work/empty-registry.conf" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
box=""
for _ in $(seq 300); do
    box=$(xdotool search --onlyvisible --name "^Lighting control software not found\$" 2>/dev/null | head -1 || true)
    [ -n "$box" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$box" ] || fail "no 'Lighting control software not found' box"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return 2>/dev/null || true
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
wait "$app_pid" && code=0 || code=$?
app_pid=""
echo "without lighting software: exit code $code"
[ "$code" = 1 ] || fail "the program ended with code $code without lighting software, not 1"

echo "PASS"
