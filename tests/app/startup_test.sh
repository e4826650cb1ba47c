#!/usr/bin/env bash
# Starts the real program on the test display, the way a user would, and checks its window
# (made once, every box on the screen), that a first start gets its library in the user's data
# folder, that the window position survives a clean exit, that a second launch opens nothing
# but brings the running program's window to the front (also during a box of the start-up, and
# for each of two users that user's own), that the bundled lighting controller runs, that
# SIGTERM ends the program as its close button does (the stage dark, the settings saved), that
# a start during a slow quit opens no second program, what a damaged, a newer, a foreign and a
# missing library show, that without lighting software or without a lock it can take the
# program ends, and that Ctrl-C on ./run.sh shuts the program down in order.
set -euo pipefail

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/olad.sh"
app_binary=$1
close_request=$2 # sends a window the close button's request
repo_root=$3     # for ./run.sh
build_dir=$4     # the build ./run.sh uses
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }

work=$(mktemp -d)
app_pid=""
run_pid=""
dmx_probe_pid=""
other_pid=""
# The command that runs the program as another user, empty for the test's own.
as_user=()
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$other_pid" ] && kill -9 "$other_pid" 2>/dev/null || true
    [ -n "${first_user:-}" ] && rm -rf "/tmp/kestrune-setlist-$first_user" "/tmp/kestrune-setlist-$second_user"
    [ -n "$run_pid" ] && kill -TERM -- "-$run_pid" 2>/dev/null || true
    [ -n "$dmx_probe_pid" ] && kill -TERM "$dmx_probe_pid" 2>/dev/null || true
    ke_stop_started
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$HOME" "$work/bin"
# What the program has to say beyond its boxes.
program_log="$XDG_STATE_HOME/Kestrune/Kestrune.log"
# A copy of the build's program and what it finds relative to itself (the controller in bin,
# the supplied library and the registry file in lib), so that the test can take them away. A
# library that an earlier version left beside the program stays behind.
cp "$app_binary" "$work/bin/"
for extra in "$(dirname "$app_binary")"/*; do
    case "$(basename "$extra")" in
        "$(basename "$app_binary")" | Kestrune.db*) ;;
        *) cp -r "$extra" "$work/bin/" ;;
    esac
done
cp -r "$(dirname "$app_binary")/../lib" "$work/"
app="$work/bin/$(basename "$app_binary")"
library="$XDG_DATA_HOME/Kestrune/Kestrune.db"
supplied="$work/lib/kestrune-setlist/Kestrune.db"
tools=$(dirname "$close_request")
activation_watch="$tools/ke_activation_watch"
title="Kestrune Setlist V1.9.5"
# The lighting controller's window, which the first tick of the main window's timer opens.
lighting_title="Kestrune Active"
settings="$HOME/.Kestrune/Kestrune.settings"

fail() {
    echo "FAIL: $*"
    if [ -f "$work/app.log" ]; then
        echo "--- program output:"
        tail -40 "$work/app.log"
    fi
    exit 1
}

source "$(dirname "$0")/program.sh"

main_window_id() {
    window_titled "$title"
}

screen_width=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x.*/\1/p')
screen_height=$(xdpyinfo | sed -n 's/.*dimensions: *[0-9]*x\([0-9]*\) .*/\1/p')

# A box lies wholly on the screen. A window that is gone already (JUCE makes a box's window
# twice, the first one only for an instant) is not checked.
check_on_screen() {
    local X="" Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null || true)"
    [ -n "$X" ] || return 0
    if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt "$screen_width" ] ||
        [ $((Y + HEIGHT)) -gt "$screen_height" ]; then
        fail "box '$2' at $X,$Y (${WIDTH}x$HEIGHT) is not on the ${screen_width}x$screen_height screen"
    fi
}

# The last box of every start here: "OK" does not mark the tip as seen, so it comes each time.
last_box="Kestrune Setlist Tip"

# Answers every box the program shows (with Return), checking that each lies on the screen and
# writing its title to $work/boxes, until the main window is up, the start-up's last box has
# been answered and no box has come for a while. Boxes may come before the window is shown.
# Every window the program shows is noted with its title in $seen, to see that only one main
# window ever appears.
await_main_window() {
    local quiet=0 id name answered last_answered=0
    : >"$work/boxes"
    seen="$work/windows-$app_pid"
    (
        while kill -0 "$app_pid" 2>/dev/null; do
            app_windows
            sleep 0.02
        done
    ) >"$seen" &
    local watcher=$!
    main_window=""
    for _ in $(seq 600); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && code=0 || code=$?
            app_pid=""
            fail "the program ended during start-up with exit code $code"
        fi
        answered=0
        while read -r id name; do
            case "$name" in
                "$title" | "$lighting_title") ;;
                *)
                    echo "box: $name"
                    echo "$name" >>"$work/boxes"
                    check_on_screen "$id" "$name"
                    # One key press: a second one could answer the next box unseen.
                    timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
                    xdotool key Return 2>/dev/null || true
                    answered=1
                    [ "$name" = "$last_box" ] && last_answered=1
                    sleep 0.3
                    ;;
            esac
        done < <(app_windows)
        main_window=$(main_window_id)
        if [ $answered -eq 0 ] && [ -n "$main_window" ] && [ $last_answered = 1 ]; then
            quiet=$((quiet + 1))
            [ $quiet -ge 15 ] && break
        else
            quiet=0
        fi
        sleep 0.1
    done
    kill -9 "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    [ -n "$main_window" ] && [ $last_answered = 1 ] || fail "no window titled '$title' with its start-up boxes answered after 60 seconds"
    # A window that is gone by the time its title is read can be listed under the title read
    # just before: a window counts as a main window when it was seen with the title more than
    # once and never with another.
    local made
    made=$(awk -v title="$title" '{ id = $1; $1 = ""; sub(/^ /, ""); if ($0 == title) main[id]++; else if ($0 != "") other[id] = 1 }
        END { n = 0; for (id in main) if (!(id in other) && main[id] > 1) n++; print n }' "$seen")
    [ "$made" = 1 ] || { sort "$seen" | uniq -c; fail "$made different main windows were shown"; }
}

# Starts the program and waits for its main window.
start_app() {
    "${as_user[@]}" "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    await_main_window
}

# Starts the program with a library that it refuses, answers its boxes and leaves it running
# (it goes on without a library); $work/boxes holds the titles.
start_with_library() {
    cp "$1" "$library"
    start_app
}

geometry() {
    xdotool getwindowgeometry --shell "$1" | tr '\n' ' '
}

"$close_request" --intern || fail "could not prepare the close protocol's atoms"

# First start: 900 x 700, centred on the 1280 x 800 screen, with a copy of the supplied empty
# library in the user's data folder.
start_app
cmp -s "$library" "$supplied" || fail "the first start did not copy the supplied library to $library"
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

# A second launch while the first runs opens no window, has the running program's window
# brought to the front (a window manager is asked to), and ends. $1 says when.
second_launch_raises() {
    coproc watch { "$activation_watch" "$main_window" 20; }
    # Bash forgets the name once the watcher has ended.
    local watch_pid=$watch_PID ready count
    read -r ready <&"${watch[0]}" && [ "$ready" = ready ] || fail "could not watch the display"
    timeout -k 5 20 "${as_user[@]}" "$app" >"$work/second.log" 2>&1 || fail "the second launch $1 did not end by itself"
    wait "$watch_pid" || fail "the second launch $1 did not bring the running program's window to the front"
    count=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l || true)
    [ "$count" = "${2:-1}" ] || fail "$count main windows after a second launch $1"
}
second_launch_raises "while the first runs"

# Move, quit cleanly (as the system asks), and the next start comes back where it was left.
xdotool windowmove --sync "$main_window" 40 30
sleep 0.5
stop_app
grep -q 'name="mainWindowPos"' "$settings" || fail "mainWindowPos was not saved"
saved=$(sed -n 's/.*name="mainWindowPos" val="\([^"]*\)".*/\1/p' "$settings")
echo "saved position: $saved"
[ "$saved" = "40 30 900 700" ] || fail "saved position is '$saved'"

# Started again, and launched a second time while a box of the start-up is still up: the
# request is not lost because the window's start has not ended.
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 600); do
    [ -n "$(window_titled "Track library is empty")" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended during start-up"
    sleep 0.1
done
main_window=$(main_window_id)
[ -n "$main_window" ] || fail "no main window behind the start-up's box"
second_launch_raises "during a box of the start-up"
await_main_window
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

# The stage as the performer leaves it: the lighting controller's DMX on a daemon of this test's
# own, read by a probe standing in for the fixtures of universe 1.
run_ola_port=${KE_OLA_PORT:-}
start_test_olad || fail "could not start OLA's daemon"
export KE_OLA_PORT=$ola_port
start_dmx_probe "$tools/ke_dmx_probe" "$ola_port" 1 "$work/dmx.log" || fail "the DMX probe did not start"
last_frame() {
    grep '^frame' "$work/dmx.log" | tail -n 1 | cut -d' ' -f3-
}
sql() {
    sqlite3 -readonly -cmd ".timeout 10000" "$library" "$@"
}
python3 - "$work/songs" <<'PY'
import os, sys, wave
os.makedirs(sys.argv[1])
for name in ("First", "Second"):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000); w.writeframes(bytes(4 * 48000 * 4))
PY
# Drops a song on the track library and waits until the library holds $2 tracks.
import_song() {
    "$tools/ke_drop_files" "$main_window" 110 250 "$1" || fail "the library refused $1"
    for _ in $(seq 300); do
        [ "$(sql "SELECT COUNT(*) FROM AudioFiles")" = "$2" ] && return 0
        sleep 0.1
    done
    fail "$1 was not imported"
}

# A look lit from the song editor's preset list (Front Wash: Red), then SIGTERM, as a logout or
# a shutdown sends it: the program ends as its close button ends it, with the stage dark, the
# window's position saved and the library closed, and with exit code 0.
start_app
import_song "$work/songs/First.wav" 1
# The song loaded from the track tree, its light show opened in the song editor (two tips come).
xdotool mousemove --window "$main_window" 63 183 click --repeat 2 --delay 80 1
press_in "$main_window" 263 220
answer_boxes 2
press_in "$main_window" 287 161
press_in "$main_window" 598 227
for _ in $(seq 100); do
    [ "$(last_frame)" = "255 0 0 0 0 0 0 0" ] && break
    sleep 0.1
done
[ "$(last_frame)" = "255 0 0 0 0 0 0 0" ] || fail "the preset did not light the stage: $(last_frame)"
xdotool windowmove --sync "$main_window" 70 80
sleep 0.5
kill -TERM "$app_pid"
for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 30 s of SIGTERM"
wait "$app_pid" && code=0 || code=$?
app_pid=""
echo "after SIGTERM: exit code $code, last DMX frame $(last_frame)"
[ "$code" = 0 ] || fail "the program ended with code $code after SIGTERM, not 0"
[ "$(last_frame)" = "0 0 0 0 0 0 0 0" ] || fail "the stage was left lit after SIGTERM: $(last_frame)"
saved=$(sed -n 's/.*name="mainWindowPos" val="\([^"]*\)".*/\1/p' "$settings")
[ "$saved" = "70 80 900 700" ] || fail "saved position after SIGTERM is '$saved'"
[ ! -e "$library-journal" ] || fail "SIGTERM left the library's journal behind"
[ "$(sql "PRAGMA integrity_check")" = ok ] || fail "the library is damaged after SIGTERM"

# A start while the program quits slowly: another connection holds the library, so the quit
# waits at its close, after the window's content has gone. The quitting program still holds its
# lock, so the start ends by itself and no second program opens the library.
start_app
# Something written in this session, so that the quit compacts the library.
import_song "$work/songs/Second.wav" 2
for _ in $(seq 300); do
    [ -n "$(window_titled "$lighting_title")" ] && break
    sleep 0.1
done
[ -n "$(window_titled "$lighting_title")" ] || fail "the lighting controller's window did not open"
coproc holder {
    exec python3 -c '
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
print("held", flush=True)
sys.stdin.readline()
db.execute("COMMIT")
' "$library"
}
holder_pid=$holder_PID
holder_in=${holder[1]}
read -r held <&"${holder[0]}" && [ "$held" = held ] || fail "could not hold the library"
kill -INT "$app_pid"
for _ in $(seq 300); do
    [ -z "$(window_titled "$lighting_title")" ] && break
    sleep 0.1
done
[ -z "$(window_titled "$lighting_title")" ] || fail "the quit did not take the window's content away"
timeout -k 5 20 "$app" >"$work/second.log" 2>&1 || fail "a start during a slow quit did not end by itself"
kill -0 "$app_pid" 2>/dev/null || fail "the quit ended before the library was let go: nothing was tested"
echo done >&"$holder_in"
wait "$holder_pid" || fail "the library could not be let go"
for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
wait "$app_pid" || fail "the program ended with an error after its slow quit"
app_pid=""
echo "a start during a slow quit ended by itself"
kill -TERM "$dmx_probe_pid"
wait "$dmx_probe_pid" || true
dmx_probe_pid=""
export KE_OLA_PORT=$run_ola_port

# Two users on one machine, with the environment one user's `su` leaves to the next (the same
# runtime folder): each one's program runs once, and a second start reaches the starting user's
# own program. Only root can be two users.
if [ "$(id -u)" = 0 ]; then
    chmod o+rx "$work"
    first_user=$((40000 + $$ % 20000))
    second_user=$((first_user + 1))
    run_as() {
        mkdir -p "$work/user-$1"
        chown "$1:$1" "$work/user-$1"
        as_user=(setpriv "--reuid=$1" "--regid=$1" --clear-groups env "HOME=$work/user-$1"
            "XDG_CONFIG_HOME=$work/user-$1/.config" "XDG_DATA_HOME=$work/user-$1/.local/share")
    }
    run_as "$first_user"
    start_app
    other_pid=$app_pid
    run_as "$second_user"
    start_app
    second_launch_raises "of another user" 2
    stop_app
    app_pid=$other_pid
    other_pid=""
    stop_app
    as_user=()
    echo "two users: each one's program once"
fi

# Waits for the box titled $1 (checking that it lies on the screen), presses Return, and
# expects the program to end with exit code $2.
expect_box_then_exit() {
    local box="" id name
    for _ in $(seq 300); do
        while read -r id name; do
            [ "$name" = "$1" ] && box=$id
        done < <(app_windows)
        [ -n "$box" ] && break
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no '$1' box"
    check_on_screen "$box" "$1"
    # Pressed again while the box is still up: a key can be lost while the box takes the focus.
    for _ in $(seq 15); do
        timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key Return 2>/dev/null || true
        for _ in $(seq 20); do
            kill -0 "$app_pid" 2>/dev/null || break 2
            sleep 0.1
        done
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after '$1' was answered"
    wait "$app_pid" && code=0 || code=$?
    app_pid=""
    echo "after '$1': exit code $code"
    [ "$code" = "$2" ] || fail "the program ended with code $code after '$1', not $2"
}

# The boxes of the last start, in order, were exactly the given titles.
expect_boxes() {
    local expected actual
    expected=$(printf '%s\n' "$@")
    actual=$(cat "$work/boxes")
    [ "$actual" = "$expected" ] || fail "boxes were: $(echo "$actual" | tr '\n' '|') expected: $(echo "$expected" | tr '\n' '|')"
}

# Libraries the program cannot use. Each time the version check's one box says what is wrong
# (the raw SQLite text goes to the log), then the program goes on without a library.
cp "$library" "$work/fresh.db"
# Cut short inside its first page: whatever its layout, no table can be read.
head -c 2048 "$work/fresh.db" >"$work/damaged.db"
printf 'These are my show notes, not a library.\n' >"$work/notes.db"
cp "$work/fresh.db" "$work/newer.db"
sqlite3 "$work/newer.db" "UPDATE Things SET Value='8' WHERE Name='SchemaVersion'"

start_with_library "$work/damaged.db"
expect_boxes "Invalid database file" "[#1020] Kestrune Setlist error" "Track library is empty" "Kestrune Setlist Tip"
grep -q "database disk image is malformed" "$program_log" || fail "the damaged library's SQLite error was not logged"
stop_app

start_with_library "$work/notes.db"
expect_boxes "Invalid database file" "[#1020] Kestrune Setlist error" "Track library is empty" "Kestrune Setlist Tip"
grep -qF "UNKNOWN_ERROR[26]:  (file is not a database)" "$program_log" || fail "the SQLite error was not logged"
stop_app

start_with_library "$work/newer.db"
expect_boxes "Incompatible database file" "[#1020] Kestrune Setlist error" "Track library is empty" "Kestrune Setlist Tip"
stop_app

# Without a library, and none supplied, the program says so and ends with code 1.
rm "$library"
mv "$supplied" "$work/supplied.db"
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
expect_box_then_exit "[#1007] Kestrune Setlist fatal error" 1
mv "$work/supplied.db" "$supplied"
cp "$work/fresh.db" "$library"

# Without lighting software the program says so and, once "Quit" is pressed, ends with code 1.
# A relative registry file is taken from the current folder.
: >"$work/empty-registry.conf"
(cd "$work" && KE_REGISTRY_FILE=empty-registry.conf exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!
expect_box_then_exit "Lighting control software not found" 1

# A single-instance lock that cannot be taken (something else lies at its place) is not taken
# for held: the program says where and why, and does not start.
mkdir -m 700 "$work/runtime"
mkdir "$work/runtime/kestrune-setlist.lock"
XDG_RUNTIME_DIR="$work/runtime" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
expect_box_then_exit "Kestrune Setlist cannot start" 1

# ./run.sh in a terminal, stopped with Ctrl-C: the terminal sends SIGINT to its foreground
# process group. The program shuts down in order (exit code 0, position saved), then the
# script stops the virtual display and the audio server it started.
# With job control the script runs in a process group of its own, as a terminal's foreground
# job does (without it, a background job would ignore SIGINT).
run_home="$work/run-home"
mkdir -p "$run_home"
set -m
env -u DISPLAY -u JACK_DEFAULT_SERVER HOME="$run_home" XDG_CONFIG_HOME="$run_home/.config" \
    XDG_DATA_HOME="$run_home/.local/share" KE_BUILD_DIR="$build_dir" "$repo_root/run.sh" >"$work/run.log" 2>&1 &
run_pid=$!
set +m
run_display=""
for _ in $(seq 1200); do
    run_display=$(sed -n 's/.*runs on the virtual display \(:[0-9]*\)\..*/\1/p' "$work/run.log")
    app_pid=$(pgrep -P "$run_pid" -x KestruneSetlist || true)
    [ -n "$run_display" ] && [ -n "$app_pid" ] && break
    kill -0 "$run_pid" 2>/dev/null || { cat "$work/run.log"; fail "./run.sh ended before the program started"; }
    sleep 0.1
done
[ -n "$app_pid" ] || { cat "$work/run.log"; fail "./run.sh did not start the program"; }
test_display=$DISPLAY
export DISPLAY=$run_display
await_main_window
xdotool windowmove --sync "$main_window" 50 60
sleep 0.5
kill -INT -- "-$run_pid"
for _ in $(seq 300); do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$run_pid" 2>/dev/null; then
    ps -o pid,stat,args --ppid "$run_pid" || true
    cat "$work/run.log"
    fail "./run.sh did not end after Ctrl-C"
fi
wait "$run_pid" && code=0 || code=$?
app_pid=""
run_pid_ended=$run_pid
run_pid=""
echo "./run.sh after Ctrl-C: exit code $code"
[ "$code" = 0 ] || { cat "$work/run.log"; fail "./run.sh ended with code $code after Ctrl-C, not 0"; }
saved=$(sed -n 's/.*name="mainWindowPos" val="\([^"]*\)".*/\1/p' "$run_home/.Kestrune/Kestrune.settings")
[ "$saved" = "50 60 900 700" ] || fail "saved position after Ctrl-C on ./run.sh is '$saved'"
xdpyinfo -display "$run_display" >/dev/null 2>&1 && fail "./run.sh left its virtual display $run_display running"
if ! compgen -G "/dev/snd/pcmC*" >/dev/null; then
    JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="kestrune$run_pid_ended" jack_lsp >/dev/null 2>&1 &&
        fail "./run.sh left its audio server running"
fi
export DISPLAY=$test_display

echo "PASS"
