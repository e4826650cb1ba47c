#!/usr/bin/env bash
# The whole program as a performer uses it: started from an empty library on JACK's dummy
# device with a probe client as its sound card, a footswitch taught to it, tracks with click
# tracks dropped on the library as a file manager drops them, a light show made with cues, a
# memo with a count-in and a MIDI chunk, a show of three songs played through with the
# footswitch, the library backed up, a track and the show deleted, restored, quit and started
# again; and the program killed in the middle of a light-show edit, a restore and an import,
# after which the library is whole and names no missing media file. The lighting controller's
# light is seen on a DMX universe of OLA's daemon through a probe client standing in for the
# fixtures. Each step's time is printed.
set -euo pipefail

app_binary=$1
tools=$2 # ke_jack_probe, ke_drop_files, ke_close_request
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
if [ -z "${KE_JACK_RUNNING:-}" ]; then
    echo "SKIP: needs JACK's dummy device (./test.sh starts it)"
    exit 77
fi

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/olad.sh"
work=$(mktemp -d)
app_pid=""
probe_pid=""
dmx_probe_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$probe_pid" ] && kill -TERM "$probe_pid" 2>/dev/null || true
    [ -n "$dmx_probe_pid" ] && kill -TERM "$dmx_probe_pid" 2>/dev/null || true
    ke_stop_started
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$HOME/.Kestrune" "$work/bin"
# A copy of the build's program and what it finds relative to itself; the first start copies
# the supplied empty library into the user's data folder. A library that an earlier version
# left beside the program stays behind.
for extra in "$(dirname "$app_binary")"/*; do
    case "$(basename "$extra")" in
        Kestrune.db*) ;;
        *) cp -r "$extra" "$work/bin/" ;;
    esac
done
cp -r "$(dirname "$app_binary")/../lib" "$work/"
app="$work/bin/$(basename "$app_binary")"
library="$XDG_DATA_HOME/Kestrune/Kestrune.db"
media="$XDG_DATA_HOME/Kestrune/Media Files"
settings="$HOME/.Kestrune/Kestrune.settings"
# The machine has no MIDI devices: the program's MIDI output is a log of what it emits, and
# its MIDI input a file to which the footswitch's messages are appended.
export KE_MIDI_LOG="$work/midi.log" KE_MIDI_INPUT="$work/footswitch"
: >"$work/footswitch"
# The lighting controller's calls, each with its time.
export KE_STANDIN_LOG="$work/standin.log" KE_STANDIN_LOG_CLOCK=1
title="Kestrune Setlist V1.9.5"
# The lighting controller's window, which the main window opens once it is up.
lighting_title="Kestrune Active"

step_start=$(date +%s.%N)
step() {
    local now
    now=$(date +%s.%N)
    printf 'step %-48s %6.2f s\n' "$1" "$(echo "$now - $step_start" | bc)"
    step_start=$now
}

fail() {
    echo "FAIL: $*"
    [ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window root "$KE_SCREENSHOT_DIR/scenario-failure.png" 2>/dev/null
    app_windows 2>/dev/null || true
    if [ -f "$work/app.log" ]; then
        echo "--- program output:"
        tail -40 "$work/app.log"
    fi
    exit 1
}

sql() {
    sqlite3 -readonly -cmd ".timeout 10000" "$library" "$@"
}

# --- The lights: a daemon of this test's own (the program's controller finds it through
# KE_OLA_PORT) and a probe client on universe 1, where the bundled controller's demo rig is.
start_test_olad || fail "could not start OLA's daemon"
export KE_OLA_PORT=$ola_port
start_dmx_probe "$tools/ke_dmx_probe" "$ola_port" 1 "$work/dmx.log" || fail "the DMX probe did not start"

# --- The sound card: a probe client with four inputs, chosen as the output device in the
# program's settings, as a user chooses it on the Audio/MIDI Devices page.
probe_name="keprobe$$"
"$tools/ke_jack_probe" "$probe_name" "$work/probe.log" &
probe_pid=$!
for _ in $(seq 1200); do
    grep -q '^ready' "$work/probe.log" 2>/dev/null && break
    sleep 0.05
done
grep -q "^ready $probe_name\$" "$work/probe.log" || fail "the JACK probe did not start"
cat >"$settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioDeviceState" val="&lt;DEVICESETUP deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;$probe_name&quot; audioInputDeviceName=&quot;&quot; audioDeviceRate=&quot;48000.0&quot; audioDeviceBufferSize=&quot;512&quot; audioDeviceOutChans=&quot;1111&quot;/&gt;"/>
</PROPERTIES>
SETTINGS

# --- Tracks as a performer brings them: three songs, each with its click track beside it.
python3 - "$work/songs" <<'PY'
import array, math, os, sys, wave
folder = sys.argv[1]
os.makedirs(folder)
rate = 48000
def write(path, seconds, sample):
    data = array.array("h")
    for i in range(int(seconds * rate)):
        v = int(sample(i) * 32767)
        data.extend((v, v))
    with wave.open(path, "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(data.tobytes())
# Each song at a level of its own, so that the sound card tells which one it hears.
for name, freq, level in [("Opener", 220.0, 0.5), ("Ballad", 330.0, 0.35), ("Closer", 440.0, 0.2)]:
    write(f"{folder}/{name}.wav", 12, lambda i, f=freq, a=level: a * math.sin(2 * math.pi * f * i / rate))
    # A click every half second (120 bpm), 20 ms long.
    write(f"{folder}/{name} click.wav", 12, lambda i: 0.25 if i % (rate // 2) < rate // 50 else 0.0)
PY

# Starts the program, answers every box with Return (titles into $work/boxes) and waits until
# the main window has been up with no box for a while; $main_window is its id.
# The program runs once per user, and a test run is one user: another test's program of the
# same run makes it end at once. It is then started again once that one has gone.
source "$(dirname "$0")/program.sh"

start_app() {
    local quiet=0 id name answered code attempts=0
    : >"$work/boxes"
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    main_window=""
    for _ in $(seq 600); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && code=0 || code=$?
            # Ending at once with code 0 and no window is what a second instance does; the
            # other one may have gone again before the lock was looked at.
            if [ $code = 0 ] && [ -z "$main_window" ] && [ $attempts -lt 60 ]; then
                echo "another run's program is up: waiting for it to end"
                attempts=$((attempts + 1))
                for _ in $(seq 600); do
                    another_instance_runs || break
                    sleep 0.5
                done
                sleep 0.2
                "$app" >"$work/app.log" 2>&1 &
                app_pid=$!
                continue
            fi
            app_pid=""
            fail "the program ended during start-up with exit code $code"
        fi
        answered=0
        main_window=""
        while read -r id name; do
            if [ "$name" = "$title" ]; then
                main_window=$id
            elif [ "$name" = "$lighting_title" ]; then
                : # opens beside the main window, covering nothing
            else
                echo "$name" >>"$work/boxes"
                timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
                xdotool key Return 2>/dev/null || true
                answered=1
                sleep 0.3
            fi
        done < <(app_windows)
        if [ $answered -eq 0 ] && [ -n "$main_window" ]; then
            quiet=$((quiet + 1))
            [ $quiet -ge 10 ] && return 0
        else
            quiet=0
        fi
        sleep 0.1
    done
    fail "no window titled '$title' after 60 seconds"
}

# Drags with the left button held from one point of the main window to another, in steps.
drag() {
    xdotool mousemove --window "$main_window" "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    local i
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$main_window" $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
}

# Ends the program at once, as a power cut or a crash would.
kill_app() {
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# The library is whole and every media file a track names is there.
check_library_whole() {
    local integrity missing path
    integrity=$(sql "PRAGMA integrity_check")
    [ "$integrity" = ok ] || fail "integrity check after $1: $integrity"
    missing=0
    while IFS= read -r path; do
        [ -f "$media/$path" ] || { echo "missing: $media/$path"; missing=$((missing + 1)); }
    done < <(sql "SELECT Path FROM AudioFiles")
    [ $missing = 0 ] || fail "$missing media files named by tracks are missing after $1"
}

# Drops the files on the track tree's root row.
drop_on_tracks() {
    "$tools/ke_drop_files" "$main_window" "$tracks_x" "$tracks_y" "$@" || fail "the library refused the dropped files"
}

# Pressed as a hand presses: the pointer comes from beside the button and the button is held
# for a moment (a press and release in the same instant can be lost). The point is in the
# coordinates of the window given first (press_in) or of the main window (press_at).
press_at() {
    press_in "$main_window" "$@"
}

# The most a step waits for what is sure to come, in tenths of a second: far beyond what a loaded
# machine needs, so that reaching it means the thing never came.
wait_limit=600

# Waits for the window titled $1, for up to $wait_limit tenths of a second or the tenths given
# second if more; its id in $found_window.
await_window() {
    found_window=""
    local tenths=${2:-$wait_limit}
    [ "$tenths" -ge "$wait_limit" ] || tenths=$wait_limit
    for _ in $(seq "$tenths"); do
        found_window=$(window_titled "$1")
        [ -n "$found_window" ] && { await_settled "$found_window"; return 0; }
        sleep 0.1
    done
    fail "no window titled '$1'"
}
# A window can show before it takes its place and size (the MIDI chunk editor is centred once
# shown): points in it are only found once its geometry has stayed the same for a moment.
await_settled() {
    local before="" now _i
    for _i in $(seq 50); do
        now=$(xdotool getwindowgeometry "$1" 2>/dev/null | tr '\n' ' ')
        [ -n "$now" ] && [ "$now" = "$before" ] && return 0
        before=$now
        sleep 0.2
    done
}
answer_with_return() {
    await_window "$@"
    timeout 5 xdotool windowfocus --sync "$found_window" 2>/dev/null || true
    xdotool key Return
    sleep 0.3
}
# Types a full path into a file chooser's "file:" box and confirms it.
choose_file() {
    await_window "$1"
    eval "$(xdotool getwindowgeometry --shell "$found_window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 65)) click --repeat 3 --delay 60 1
    sleep 0.2
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    # The first Return opens the path's folder and leaves the file's name in the box; the
    # second one takes it. A loaded machine may take a while over either: while the chooser is
    # still there a few seconds on, Return is pressed again.
    local _i
    for _i in $(seq $((wait_limit * 2))); do
        { [ "$_i" = 1 ] || [ "$_i" = 11 ] || [ $((_i % 100)) = 0 ]; } && xdotool key Return
        sleep 0.05
        [ -z "$(window_titled "$1")" ] && return 0
    done
    fail "the chooser '$1' did not take $2"
}

# A menu of the bar: its title (x) pressed, and once the menu is up where it stays (a loaded
# machine may take a while to show it), its item pressed.
open_menu_item() {
    press_at "$1" 14
    await_window menu
    press_at "$2" "$3"
}
open_file_menu_item() {
    open_menu_item 23 68 "$1"
}
# "File > Restore from backup...", its warning answered and the backup chosen: the restore starts
# as the chooser closes.
restore_backup() {
    open_file_menu_item "${KE_RESTORE_ITEM_Y:-91}"
    answer_with_return "Warning!!!"
    choose_file "Choose a backup to load..." "$work/show.kxq"
}

# A pop-up menu, opened by the press just made, answered from the keyboard (which stays with the
# window the menu belongs to, and the program hands to the menu): the n-th item chosen. The
# pointer leaves at once: a menu that opens under it highlights the item there (which one
# depends on the screen's size), and the keys would count from that item. The keys go once the
# menu is up where it stays, and the choice is made once the menu has gone.
choose_popup_item() {
    xdotool mousemove 0 0
    await_window menu
    local _i
    for _i in $(seq "$1"); do
        xdotool key Down
    done
    xdotool key Return
    for _i in $(seq "$wait_limit"); do
        [ -z "$(window_titled menu)" ] && return 0
        sleep 0.1
    done
    fail "the pop-up menu did not close after item $1 was chosen"
}

# Types into the text field at that point of a window.
type_into() {
    press_in "$1" "$2" "$3"
    sleep 0.2
    xdotool type --delay 10 "$4"
}

# The footswitch pressed and let go: a sustain pedal's controller 64, 127 then 0.
footswitch() {
    echo "b0 40 7f" >>"$work/footswitch"
    sleep 0.15
    echo "b0 40 00" >>"$work/footswitch"
}

# Waits until the command succeeds, for up to $wait_limit tenths of a second.
await_true() {
    local _i
    for _i in $(seq "$wait_limit"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
window_gone() {
    [ -z "$(window_titled "$1")" ]
}

# Waits until the query gives the value, for up to $wait_limit tenths of a second or the tenths
# given third if more.
await_sql() {
    local _i tenths=${3:-$wait_limit}
    [ "$tenths" -ge "$wait_limit" ] || tenths=$wait_limit
    for _i in $(seq "$tenths"); do
        [ "$(sql "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# What a backup holds and a restore must bring back: tracks, cues, memos, chunks and shows.
library_rows() {
    sql "SELECT Name || ' ' || Path FROM AudioFiles ORDER BY Name;
         SELECT BankName || ' ' || PresetName || ' ' || CueTime FROM LuxanCues ORDER BY CueTime;
         SELECT ShortName || ' ' || Memo || ' ' || MemoTime || ' ' || CountIn || ' ' || StartMidiEventID FROM ShowMemos;
         SELECT e.Category || ' ' || e.Name || ' ' || m.OutDevice || ' ' || m.Message || ' ' || m.Data1
           FROM MidiEvents e JOIN MidiMessages m USING (MidiEventID);
         SELECT s.Name || ' ' || e.PlayOrder || ' ' || e.AutoStart || ' ' || a.Name
           FROM Sets s JOIN SetElements e USING (SetID) JOIN LightShows l USING (LightShowID)
           JOIN AudioFiles a USING (AudioFileID) ORDER BY s.Name, e.PlayOrder;
         SELECT Name FROM Sets ORDER BY Name"
}

"$tools/ke_close_request" --intern || fail "could not prepare the close protocol's atoms"
step "prepared tracks, probe and settings"

# --- From an empty library.
start_app
# The start-up tip may come too; it is answered like any box.
grep -qx "Track library is empty" "$work/boxes" || fail "boxes at the first start: $(tr '\n' '|' <"$work/boxes")"
step "first start, empty library"

# The program plays on the probe: all four of its outputs reach it, and nothing plays yet.
for _ in $(seq "$wait_limit"); do
    [ "$(grep -c '^connected [1-4] 1$' "$work/probe.log")" = 4 ] && break
    sleep 0.1
done
[ "$(grep -c '^connected [1-4] 1$' "$work/probe.log")" = 4 ] ||
    { cat "$work/probe.log"; fail "the program's outputs 1-4 do not reach the sound card"; }
sleep 1
grep -q '^level' "$work/probe.log" && fail "the program played something while idle: $(grep -m1 '^level' "$work/probe.log")"
step "outputs 1-4 on the sound card, silent while idle"

# --- The footswitch taught: "Remote control..." in the View menu, "Start/stop playback"
# chosen in its list, the pedal pressed; the window closed with Escape. Nothing is loaded, so
# the press that teaches it plays nothing.
open_menu_item 258 300 102
await_window "Remote Control"
press_in "$found_window" 106 117
footswitch
sleep 0.5
timeout 5 xdotool windowfocus --sync "$found_window" 2>/dev/null || true
xdotool key Escape
await_true window_gone "Remote Control" || fail "the Remote Control window did not close"
# The settings file is written a few seconds after a change.
for _ in $(seq "$wait_limit"); do
    grep -q 'name="startCc" val="64"' "$settings" && break
    sleep 0.1
done
grep -q 'name="startCc" val="64"' "$settings" ||
    fail "the footswitch was not learned for start/stop: $(grep -o 'name="start[A-Za-z]*" val="[-0-9]*"' "$settings" | tr '\n' ' ')"
step "the footswitch taught to start and stop"

# --- Import: the songs and their click tracks dropped on "Tracks".
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-empty.png"
tracks_x=${KE_TRACKS_X:-110}
tracks_y=${KE_TRACKS_Y:-250}
drop_on_tracks "$work/songs"/*.wav
await_sql "SELECT COUNT(*) FROM AudioFiles" 6 100 || true
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-imported.png"
tracks=$(sql "SELECT t.Name || ' + ' || c.Name FROM AudioFiles t JOIN AudioFiles c ON c.MainAudioFileID = t.AudioFileID ORDER BY t.Name" | tr '\n' '|')
[ "$tracks" = "Ballad + Ballad click|Closer + Closer click|Opener + Opener click|" ] ||
    fail "after the drop the library holds: $tracks"
check_library_whole "the import"
step "three songs with click tracks imported by a drop"

# --- Quit and start again: the window comes back where it was left, the tracks are there.
xdotool windowmove --sync "$main_window" 70 40
sleep 1
stop_app
start_app
grep -qx "Track library is empty" "$work/boxes" && fail "the library was taken as empty at a start with tracks"
eval "$(xdotool getwindowgeometry --shell "$main_window")"
[ "$X" = 70 ] && [ "$Y" = 40 ] || fail "the window came back at $X,$Y instead of 70,40"
[ "$(sql "SELECT COUNT(*) FROM AudioFiles")" = 6 ] || fail "the tracks did not survive a restart"
grep -q 'name="startCc" val="64"' "$settings" || fail "the footswitch's assignment did not survive a restart"
step "quit and start again"

# --- Play a track: a double click on "Opener" loads it, "Play" plays it and stops it. The
# song reaches outputs 1-2 and its click outputs 3-4, a click every half second.
xdotool mousemove --window "$main_window" "${KE_OPENER_X:-98}" "${KE_OPENER_Y:-222}" click --repeat 2 --delay 80 1
sleep 1
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window root "$KE_SCREENSHOT_DIR/scenario-loaded-screen.png" && import -window "$main_window" "$KE_SCREENSHOT_DIR/main-window.png"
heard_before=$(grep -c '^level' "$work/probe.log" || true)
sound_before=$({ grep '^level' "$work/probe.log" || true; } | awk 'END { print $7 + 0 }')
play_button() {
    press_at "${KE_PLAY_X:-730}" "${KE_PLAY_Y:-220}"
}
play_button
# Three seconds from the moment the card hears the song.
for _ in $(seq "$wait_limit"); do
    { grep '^level' "$work/probe.log" || true; } | tail -n +"$((heard_before + 1))" | awk '$3 > 0.05 { f = 1 } END { exit !f }' && break
    sleep 0.1
done
sleep 1
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-playing.png"
sleep 2
play_button
sleep 0.5
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-stopped.png"
{ grep '^level' "$work/probe.log" || true; } | tail -n +"$((heard_before + 1))" >"$work/played.log"
awk '{ for (p = 1; p <= 4; ++p) if ($(p + 2) > peak[p]) peak[p] = $(p + 2) }
     END { printf "peaks heard: %.3f %.3f %.3f %.3f\n", peak[1], peak[2], peak[3], peak[4] }' "$work/played.log"
# The song is a sine of 0.5 and its click pulses of 0.25, 20 ms every 500 ms on outputs 3-4:
# the click's onsets (the first loud sample after 100 ms of quiet, stamped by the probe with the
# sound's own time of that sample) come at that pace. A loaded machine's audio server may run
# late now and then, which stretches the clock's time between two clicks but not the sound's,
# and the probe's log lines may come late, which its onsets' stamps do not.
sound_after=$(awk 'END { print $7 + 0 }' "$work/played.log")
{ grep -E '^onset (3|4) ' "$work/probe.log" || true; } |
    awk -v from="$sound_before" -v to="$sound_after" '$3 > from && $3 <= to { print $2, $3 }' >"$work/clicks.log"
awk 'BEGIN { bad = 0 }
     FILENAME == ARGV[1] { song = $3 > 0.05 && $4 > 0.05; if (song) { songBlocks++; if (songFirst == "") songFirst = $2; songLast = $2 }; next }
     { at[$1] = at[$1] " " $2 }
     END { for (p = 3; p <= 4; ++p) { n = split(at[p], t, " "); for (i = 2; i <= n; ++i) { gap = t[i] - t[i - 1]; if (gap < 400 || gap > 600) { bad++; offs = offs " " gap } if (p == 3) gaps++ } if (n < 4) short = 1 }
           printf "song heard for %d ms (%d steps logged), %d click gaps, %d off the beat%s\n", songLast - songFirst, songBlocks, gaps, bad, bad ? " (ms:" offs ")" : "";
           exit !(songLast - songFirst >= 1500 && gaps >= 3 && !short && bad == 0) }' "$work/played.log" "$work/clicks.log" ||
    fail "the track did not reach outputs 1-2 with its click on 3-4 at 120 bpm"
# A stop fades out over the fade time (1.5 s by default); the songs last 12 s, so silence
# now is the stop's and not the song's end.
sleep 1.5
after_stop=$(grep -c '^level' "$work/probe.log" || true)
sleep 0.5
[ "$(grep -c '^level' "$work/probe.log" || true)" = "$after_stop" ] || fail "the track went on playing after \"Pause\" was pressed"
step "a track played with its click and stopped"

# --- A light show edited: the pencil opens Opener's light show in the song editor, a bank is
# chosen and its preset "Red" dropped on the waveform becomes a cue. Then "Blue" is dropped
# and the program killed at once: after the next start the library holds that cue whole or
# not at all.
cues() {
    sql "SELECT COUNT(*) FROM LuxanCues"
}
press_at "${KE_EDIT_X:-263}" "${KE_EDIT_Y:-220}"
# Opening the song editor brings two tips (answered with OK, they come again next time).
answer_boxes 2
press_at "${KE_BANK_X:-287}" "${KE_BANK_Y:-161}"
sleep 0.5
drag "${KE_PRESET_X:-598}" "${KE_RED_Y:-227}" 230 540
for _ in $(seq "$wait_limit"); do
    [ "$(cues)" = 1 ] && break
    sleep 0.1
done
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-cue.png"
[ "$(sql "SELECT BankName || ' ' || PresetName FROM LuxanCues")" = "Front Wash Red" ] ||
    fail "the dropped preset did not become a cue: $(sql "SELECT * FROM LuxanCues" | tr '\n' '|')"
step "a preset dropped on the song editor's waveform"

drag "${KE_PRESET_X:-598}" "${KE_BLUE_Y:-249}" 500 540
kill_app
start_app
check_library_whole "a kill during a light-show edit"
after=$(sql "SELECT group_concat(BankName || ' ' || PresetName, '|') FROM (SELECT * FROM LuxanCues ORDER BY CueTime)")
case "$after" in
    "Front Wash Red" | "Front Wash Red|Front Wash Blue") echo "cues after the interrupted edit: $after" ;;
    *) fail "after a kill during a light-show edit the cues are: $after" ;;
esac
step "killed during a light-show edit, library whole"

# --- A MIDI chunk, made in "MIDI chunk editor..." (View menu): "New chunk" named Stage / Smoke
# with one message, a program change to program 6 sent to the MIDI log's output.
open_menu_item 258 308 81
await_window "MIDI Chunks Editor"
chunks_window=$found_window
press_in "$chunks_window" 70 282
await_window "Create new chunk:"
type_into "$found_window" 175 87 "Stage"
type_into "$found_window" 175 137 "Smoke"
xdotool key Return
await_sql "SELECT COUNT(*) FROM MidiEvents" 1 || fail "no chunk was made"
press_in "$chunks_window" 180 62
sleep 0.3
press_in "$chunks_window" 70 568
await_sql "SELECT COUNT(*) FROM MidiMessages" 1 || fail "no message was added to the chunk"
# A first click on the row selects it, the next one on a cell opens the cell's menu.
press_in "$chunks_window" 150 348
sleep 0.3
press_in "$chunks_window" 150 348
choose_popup_item 1
await_sql "SELECT OutDevice FROM MidiMessages" "Kestrune MIDI Log" ||
    fail "the chunk's message went to: $(sql "SELECT OutDevice FROM MidiMessages")"
press_in "$chunks_window" 550 348
choose_popup_item 6
message_query="SELECT e.Category || ' ' || e.Name || ': ' || m.OutDevice || ' ' || m.Channel || ' ' || m.Message || ' ' || m.Data1
               FROM MidiEvents e JOIN MidiMessages m USING (MidiEventID)"
await_sql "$message_query" "Stage Smoke: Kestrune MIDI Log 0 192 5" || fail "the MIDI chunk holds: $(sql "$message_query")"
press_in "$chunks_window" 725 568
await_true window_gone "MIDI Chunks Editor" || fail "the MIDI chunk editor did not close"
step "a MIDI chunk made in the chunk editor"

# --- A memo: Opener's song editor, played for a moment and stopped, so that the memo lands
# where the play head stands; "Add memo" with a name, a text, a count-in of 2 beats and the
# chunk sent at its start.
xdotool mousemove --window "$main_window" 98 222 click --repeat 2 --delay 80 1
sleep 1
press_at 263 220
answer_boxes 2
press_at 745 400
sleep 2.5
press_at 745 400
sleep 0.5
press_at 400 400
await_window "Creating new memo:"
memo_dialog=$found_window
type_into "$memo_dialog" 312 69 "Verse"
type_into "$memo_dialog" 312 183 "Smoke on the chorus"
# Count-in: "Off", then "1" to "8"; start chunk: "Off", then the chunks.
press_in "$memo_dialog" 212 287
choose_popup_item 3
press_in "$memo_dialog" 337 287
choose_popup_item 2
press_in "$memo_dialog" 261 349
await_sql "SELECT COUNT(*) FROM ShowMemos" 1 || fail "no memo was added"
memo=$(sql "SELECT m.ShortName || '|' || m.Memo || '|' || m.CountIn || '|' || e.Name FROM ShowMemos m
            JOIN MidiEvents e ON e.MidiEventID = m.StartMidiEventID")
[ "$memo" = "Verse|Smoke on the chorus|2|Smoke" ] || fail "the memo is: $memo ($(sql "SELECT * FROM ShowMemos"))"
memo_time=$(sql "SELECT MemoTime FROM ShowMemos")
# Two beats at 120 bpm: the count-in needs a second before the memo.
awk -v t="$memo_time" 'BEGIN { exit !(t >= 1.5 && t <= 8.0) }' || fail "the memo landed at $memo_time s"
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-memo.png"
press_at 293 400
sleep 1
echo "memo at $memo_time s with a count-in of 2 beats"
step "a memo with a count-in and the MIDI chunk"

# --- A show: "New show..." on the Show Library tab, named Friday, opened in the set player by
# a double click and filled by dragging the three songs onto it in order. Auto-start is set on
# the first two by a double click on their icon: the show plays through and stops after its
# last song.
press_at 139 109
sleep 0.8
open_menu_item 197 220 39
await_window "Enter the new show name:"
type_into "$found_window" 175 87 "Friday"
xdotool key Return
await_sql "SELECT COUNT(*) FROM Sets" 1 || true
[ "$(sql "SELECT Name FROM Sets")" = Friday ] || fail "no show named Friday: $(sql "SELECT * FROM Sets")"
xdotool mousemove --window "$main_window" 48 168 click --repeat 2 --delay 80 1
# The set player's first showing in a run brings its tip.
answer_boxes 1
press_at 46 109
sleep 0.8
show_songs() {
    sql "SELECT group_concat(Name || ' ' || AutoStart, '|') FROM (SELECT a.Name, e.AutoStart FROM SetElements e
         JOIN LightShows l USING (LightShowID) JOIN AudioFiles a USING (AudioFileID) ORDER BY e.PlayOrder)"
}
show_holds() {
    [ "$(show_songs)" = "$1" ]
}
# Each song in the show before the next is dragged.
drag 98 222 380 580
await_true show_holds "Opener 0" || fail "the show holds: $(show_songs)"
drag 98 186 380 600
await_true show_holds "Opener 0|Ballad 0" || fail "the show holds: $(show_songs)"
drag 98 204 380 620
await_true show_holds "Opener 0|Ballad 0|Closer 0" || fail "the show holds: $(show_songs)"
for auto_start in "248 Opener 1|Ballad 0|Closer 0" "487 Opener 1|Ballad 1|Closer 0"; do
    icon_y=${auto_start%% *}
    xdotool mousemove --window "$main_window" 316 $((icon_y + 30))
    sleep 0.2
    xdotool mousemove --window "$main_window" 316 "$icon_y"
    sleep 0.2
    xdotool click --repeat 2 --delay 80 1
    await_true show_holds "${auto_start#* }" || fail "after setting auto-start the show holds: $(show_songs)"
done
# Opener chosen to begin with.
press_at 387 100
sleep 1.5
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-show.png"
step "a show of three songs, auto-start on the first two"

# --- The show played with the footswitch: Opener, Ballad and Closer one after the other on
# outputs 1-2 (each at its own level), then silence; each cue of Opener reaches the lighting
# controller and the memo's chunk the MIDI output at its time in the song; the memo's text is
# on the screen while it lasts.
probe_before=$(wc -l <"$work/probe.log")
standin_before=$(wc -l <"$work/standin.log")
dmx_before=$(wc -l <"$work/dmx.log")
# The MIDI log is made by the program's first message.
midi_before=$( { wc -l <"$work/midi.log"; } 2>/dev/null || echo 0)
memo_region() {
    # The set player's memo panel, below its summary and above its clock.
    import -window "$main_window" -crop 390x300+505+120 +repage "$1"
}
footswitch
memo_region "$work/before-memo.png"
sleep "$(echo "$memo_time + 2" | bc)"
memo_region "$work/memo.png"
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-show-memo.png"
changed=$(compare -metric AE "$work/before-memo.png" "$work/memo.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 1000 ] 2>/dev/null || fail "the memo panel did not change while the memo lasts ($changed pixels)"
# Until the last song has been heard and two seconds have gone by without a sound.
heard_lines() {
    tail -n +"$((probe_before + 1))" "$work/probe.log" | grep '^level' >"$work/show.log" || true
    wc -l <"$work/show.log"
}
for _ in $(seq 25); do
    count=$(heard_lines)
    sleep 2
    awk '$3 > 0.15 && $3 < 0.25 { c++ } END { exit !(c > 1000) }' "$work/show.log" &&
        [ "$(heard_lines)" = "$count" ] && break
done
# Each song's first and last 10 ms heard, by its level.
awk 'function class(p) { return p > 0.45 && p < 0.55 ? "Opener" : p > 0.3 && p < 0.4 ? "Ballad" : p > 0.15 && p < 0.25 ? "Closer" : "" }
     { c = class($3); if (c == "") next; if (!(c in first)) { first[c] = $2; order = order " " c } last[c] = $2 }
     END { for (c in first) print c, first[c], last[c]; print "order" order }' "$work/show.log" >"$work/songs.heard"
cat "$work/songs.heard"
grep -qx "order Opener Ballad Closer" "$work/songs.heard" || fail "the songs were heard in the order:$(grep order "$work/songs.heard")"
heard() {
    awk -v song="$1" -v what="$2" '$1 == song { print (what == "first" ? $2 : $3) }' "$work/songs.heard"
}
for song in Opener Ballad Closer; do
    span=$(($(heard "$song" last) - $(heard "$song" first)))
    # A loaded machine's audio server may run a little slower than the clock.
    [ "$span" -ge 11500 ] && [ "$span" -le 13500 ] || fail "$song was heard for $span ms instead of 12 s"
done
for pair in "Opener Ballad" "Ballad Closer"; do
    set -- $pair
    gap=$(($(heard "$2" first) - $(heard "$1" last)))
    [ "$gap" -le 500 ] || fail "$2 began $gap ms after $1 ended"
done
after_closer=$(awk -v end="$(heard Closer last)" '$2 > end + 100' "$work/show.log" | wc -l)
[ "$after_closer" = 0 ] || fail "the show went on after its last song ($after_closer blocks heard)"
opener_start=$(heard Opener first)
# Each lighting call and MIDI message of Opener is checked against the song as heard, not
# against the clock since its start: on a loaded machine the audio server now and then drops
# cycles, after which the song is heard that much later for good, and the cues and chunks
# rightly follow the song. Opener's click track, heard on input 3, places the song: a click
# every half second of it. A call may be as late as the click heard before its time says,
# or as early as the click heard after it says; only audio actually lost between those two
# clicks moves the two figures apart. The sound card reports in 10-ms steps.
heard_lateness() { # levels file, start ms, seconds into Opener, time logged -> least most behind
    awk -v start="$2" -v t="$3" -v logged="$4" '
        $1 == "level" && $2 >= start - 20 && $3 > 0.45 && $3 < 0.55 && $5 > 0.1 {
            if (n == 0 || $2 - onset[n - 1] > 100)
                onset[n++] = $2
        }
        END {
            # The song never runs ahead of the clock: a click is the beat that keeps the delay
            # since the start from shrinking, as near as the half second allows (a click the
            # sound card missed leaves a gap).
            behind = 0; beat = -1; before = start; before_t = 0; before_behind = 0; got_after = 0
            for (i = 0; i < n; i++) {
                b = int((onset[i] - start - behind) / 500 + 0.5)
                beat = b > beat ? b : beat + 1
                behind = onset[i] - start - 500 * beat
                if (beat * 0.5 <= t) { before = onset[i]; before_t = beat * 0.5; before_behind = behind }
                else if (!got_after) { after = onset[i]; after_t = beat * 0.5; got_after = 1 }
            }
            late_before = logged - (before + (t - before_t) * 1000)
            late_after = got_after ? logged - (after - (after_t - t) * 1000) : late_before
            least = late_before < late_after ? late_before : late_after
            most = late_before < late_after ? late_after : late_before
            printf "%.1f %.1f %d\n", least, most, before_behind
        }' "$1"
}
# what, levels file, start ms, seconds into Opener, time logged
check_heard_time() {
    local what=$1 range
    range=$(heard_lateness "$2" "$3" "$4" "$5")
    set -- $range
    echo "$what: $1 to $2 ms off the song as heard (by the click before it, the song was $3 ms behind the clock)"
    awk -v least="$1" -v most="$2" 'BEGIN { exit !(least <= 150 && most >= -100) }' ||
        fail "$what came $1 to $2 ms off its time"
}
tail -n +"$((standin_before + 1))" "$work/standin.log" >"$work/show-standin.log"
tail -n +"$((midi_before + 1))" "$work/midi.log" >"$work/show-midi.log"
while IFS='|' read -r bank preset cue_time; do
    called=$(awk -v want="triggerPreset '$bank' '$preset'" 'index($0, want) == index($0, " ") + 1 { print $1; exit }' "$work/show-standin.log")
    [ -n "$called" ] || fail "the cue $bank $preset never reached the lighting controller"
    check_heard_time "the cue $bank $preset at $cue_time s" "$work/show.log" "$opener_start" "$cue_time" "$called"
done < <(sql "SELECT BankName, PresetName, CueTime FROM LuxanCues")
# The light itself: the demo rig's wash on channels 1-3 takes each cue's look (the cues cut, a
# fade-in of 0), in the cues' order and once each, from the frame before the show on; the first
# frame with a cue's look after the controller got the cue (it sends one at once, changed or
# not) comes at the cue's time in the song as heard.
look_of() {
    case "$1 $2" in
        "Front Wash Red") echo "255 0 0" ;;
        "Front Wash Blue") echo "0 0 255" ;;
        *) fail "no look known for the cue $1 $2" ;;
    esac
}
sql "SELECT BankName, PresetName FROM LuxanCues ORDER BY CueTime" | while IFS='|' read -r bank preset; do
    look_of "$bank" "$preset"
done >"$work/cue-looks"
{ head -n "$dmx_before" "$work/dmx.log" | grep '^frame' | tail -n 1; tail -n +"$((dmx_before + 1))" "$work/dmx.log"; } |
    awk -v looks="$work/cue-looks" '
        BEGIN { while ((getline line < looks) > 0) { want[++n] = line; known[line] = 1 } }
        $1 == "frame" { look = $3 " " $4 " " $5; if (look in known && look != last) { seen[++s] = look; last = look } }
        END {
            for (first = 1; first <= s && seen[first] != want[1]; ++first) {}
            got = ""; for (k = first; k <= s; ++k) got = got (got == "" ? "" : ", ") seen[k]
            expected = ""; for (k = 1; k <= n; ++k) expected = expected (expected == "" ? "" : ", ") want[k]
            if (got != expected) { printf "the universe carried %s instead of %s\n", got, expected; exit 1 }
        }' || fail "the cues' looks did not reach the DMX universe in order, once each"
tail -n +"$((dmx_before + 1))" "$work/dmx.log" >"$work/show-dmx.log"
while IFS='|' read -r bank preset cue_time; do
    called=$(awk -v want="triggerPreset '$bank' '$preset'" 'index($0, want) == index($0, " ") + 1 { print $1; exit }' "$work/show-standin.log")
    lit=$(awk -v after="$called" -v look="$(look_of "$bank" "$preset")" '$1 == "frame" && $2 >= after && $3 " " $4 " " $5 == look { print $2; exit }' "$work/show-dmx.log")
    [ -n "$lit" ] || fail "no DMX frame carried the look of the cue $bank $preset after it fired"
    check_heard_time "the light of the cue $bank $preset at $cue_time s" "$work/show.log" "$opener_start" "$cue_time" "$lit"
done < <(sql "SELECT BankName, PresetName, CueTime FROM LuxanCues")
sent=$(awk '$2 == "c0" && $3 == "05" { print $1; exit }' "$work/show-midi.log")
[ -n "$sent" ] || fail "the memo's chunk never reached the MIDI output: $(tr '\n' '|' <"$work/show-midi.log")"
check_heard_time "the memo's chunk at $memo_time s" "$work/show.log" "$opener_start" "$memo_time" "$sent"
step "the show played through with the footswitch"

# --- The show played again while the library changes under it: Undo and Redo while Opener
# plays, the show renamed while Opener plays (a library edit that leaves Opener as it was, so it
# plays on), then Opener deleted from the show while it plays. Opener's cues and its memo's
# chunk come at their times after each of these, and when Opener ends, Ballad follows it. Two
# Undos at the end give the show back its name and its song for the steps below.
levels_since() { # probe.log line, file
    tail -n +"$(($1 + 1))" "$work/probe.log" | grep '^level' >"$2" || true
}
# The first 10 ms in which the song of that level is heard, after the probe line given; waits
# up to 15 s.
first_heard() { # probe.log line, low, high
    for _ in $(seq 150); do
        levels_since "$1" "$work/heard.log"
        local t
        t=$(awk -v lo="$2" -v hi="$3" '$3 > lo && $3 < hi { print $2; exit }' "$work/heard.log")
        [ -n "$t" ] && { echo "$t"; return 0; }
        sleep 0.1
    done
    return 1
}
# Opener's cues after `from` seconds into it, and the memo's chunk, each at its time in the song
# as heard since the start given; from the lighting controller's, the MIDI log's and the sound
# card's lines given on.
check_opener_cues() { # start ms, from seconds, stand-in line, MIDI line, probe line, what
    local start=$1 from=$2 bank preset cue_time called sent
    tail -n +"$(($3 + 1))" "$work/standin.log" >"$work/again-standin.log"
    tail -n +"$(($4 + 1))" "$work/midi.log" >"$work/again-midi.log"
    levels_since "$5" "$work/again-heard.log"
    while IFS='|' read -r bank preset cue_time; do
        called=$(awk -v want="triggerPreset '$bank' '$preset'" 'index($0, want) == index($0, " ") + 1 { print $1; exit }' "$work/again-standin.log")
        [ -n "$called" ] || fail "$6: the cue $bank $preset never reached the lighting controller"
        check_heard_time "$6: the cue $bank $preset at $cue_time s" "$work/again-heard.log" "$start" "$cue_time" "$called"
    done < <(sql "SELECT BankName, PresetName, CueTime FROM LuxanCues WHERE CueTime > $from")
    sent=$(awk '$2 == "c0" && $3 == "05" { print $1; exit }' "$work/again-midi.log")
    [ -n "$sent" ] || fail "$6: the memo's chunk never reached the MIDI output"
    check_heard_time "$6: the memo's chunk at $memo_time s" "$work/again-heard.log" "$start" "$memo_time" "$sent"
}
marks() {
    probe_mark=$(wc -l <"$work/probe.log")
    standin_mark=$(wc -l <"$work/standin.log")
    midi_mark=$(wc -l <"$work/midi.log" 2>/dev/null || echo 0)
}
show_name() { sql "SELECT Name FROM Sets"; }
opener_level="0.45 0.55"
ballad_level="0.3 0.4"

# Undo and Redo half a second into Opener (the last song added to the show goes and comes back);
# then Escape twice stops it and goes back to its start.
marks
footswitch
opener_start=$(first_heard "$probe_mark" $opener_level) || fail "the footswitch did not start Opener again"
sleep 0.5
timeout 5 xdotool windowfocus --sync "$main_window" 2>/dev/null || true
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+y
answer_boxes
await_true show_holds "Opener 1|Ballad 1|Closer 0" || fail "after Undo and Redo the show holds: $(show_songs)"
sleep "$(echo "$memo_time + 1" | bc)"
check_opener_cues "$opener_start" 1.0 "$standin_mark" "$midi_mark" "$probe_mark" "after Undo and Redo"
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 2
step "Undo and Redo while Opener plays"

# "Rename show..." (Shows menu) with the show selected in the Show Library, as soon as Opener
# has started: Opener plays on.
marks
footswitch
opener_start=$(first_heard "$probe_mark" $opener_level) || fail "the footswitch did not start Opener"
press_at 139 109
sleep 0.5
press_at 48 168
sleep 0.3
open_menu_item 197 220 60
await_window "Edit show name:"
press_in "$found_window" 175 87
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 10 "Saturday"
xdotool key Return
await_sql "SELECT Name FROM Sets" Saturday || fail "the show was not renamed: $(show_name)"
step "the show renamed while Opener plays"

# Opener deleted from the show while it plays ("Delete..." answered Yes): it plays on to its
# end, and Ballad (Opener had auto-start) follows it. Opener heard whole from its start shows
# that the rename did not stop it.
sleep 0.5
press_at 400 150
sleep 0.3
xdotool key Delete
answer_with_return "Delete..."
await_sql "SELECT COUNT(*) FROM SetElements" 2 || fail "Opener was not deleted from the show: $(show_songs)"
[ "$(show_songs)" = "Ballad 1|Closer 0" ] || fail "after deleting Opener the show holds: $(show_songs)"
ballad_start=$(first_heard "$probe_mark" $ballad_level) || fail "Ballad did not follow the deleted Opener"
levels_since "$probe_mark" "$work/heard.log"
opener_end=$(awk -v lo=0.45 -v hi=0.55 '$3 > lo && $3 < hi { last = $2 } END { print last }' "$work/heard.log")
span=$((opener_end - opener_start))
[ "$span" -ge 11500 ] || fail "the deleted Opener was heard for $span ms instead of 12 s"
gap=$((ballad_start - opener_end))
[ "$gap" -le 500 ] || fail "Ballad began $gap ms after the deleted Opener ended"
echo "the deleted Opener heard for $span ms, Ballad $gap ms after it"
check_opener_cues "$opener_start" 0.0 "$standin_mark" "$midi_mark" "$probe_mark" "after the rename"
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.5

# The show as it was: the deletion and the rename undone.
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+z
await_sql "SELECT Name FROM Sets" Friday || fail "Undo did not give the show its name back: $(show_name)"
[ "$(show_songs)" = "Opener 1|Ballad 1|Closer 0" ] || fail "Undo did not give the show its songs back: $(show_songs)"
# The Track Library again, on which the next step drops a track.
press_at 46 109
sleep 0.5
step "Opener deleted while it plays, Ballad next"

# --- Back up, change the library, restore, and kill the program while it restores: after the
# next start the library is the one backed up or the one before the restore, never a mix.

# A long track, so that a restore of the backup lasts long enough to be interrupted.
python3 - "$work/long" <<'PY'
import os, sys, wave
os.makedirs(sys.argv[1])
with wave.open(f"{sys.argv[1]}/Long.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000); w.writeframes(bytes(4 * 48000 * 600))
PY
drop_on_tracks "$work/long/Long.wav"
await_sql "SELECT COUNT(*) FROM AudioFiles" 7 200 || fail "the long track was not imported"
rm -r "$work/long"

open_file_menu_item "${KE_BACKUP_ITEM_Y:-70}"
answer_with_return "Backup shows..."
choose_file "Backup to .kxq file..." "$work/show.kxq"
answer_with_return "Backup finished" 300
[ -s "$work/show.kxq" ] || fail "no backup was written"
library_rows >"$work/backed-up.rows"
step "library backed up"

# The library changes: Closer, which the show uses, is deleted ("Delete selected tracks..."
# asks again for a track in use), then the show ("Delete selected show...").
press_at 46 109
sleep 0.5
# Below the folder "long" that the long track brought.
press_at 98 240
sleep 0.3
open_menu_item 130 187 112
answer_with_return "About to delete one track"
answer_boxes
await_sql "SELECT COUNT(*) FROM AudioFiles" 5 || true
[ "$(sql "SELECT COUNT(*) FROM AudioFiles WHERE Name LIKE 'Closer%'")" = 0 ] ||
    fail "Closer was not deleted: $(sql "SELECT Name FROM AudioFiles" | tr '\n' '|')"
[ -e "$media/songs/Closer.wav" ] && fail "Closer's media file is still there after its deletion"
[ "$(show_songs)" = "Opener 1|Ballad 1" ] || fail "after Closer's deletion the show holds: $(show_songs)"
press_at 139 109
sleep 0.5
press_at 48 168
sleep 0.3
open_menu_item 197 220 133
answer_with_return "Delete show..."
await_sql "SELECT COUNT(*) FROM Sets" 0 || fail "the show was not deleted"
step "a track and the show deleted"
library_rows >"$work/before-restore.rows"
cmp -s "$work/backed-up.rows" "$work/before-restore.rows" && fail "the library did not change after the backup"

# Killed as soon as the restore has begun to stage the backup's files.
restore_backup
for _ in $(seq 1200); do
    [ -d "$media/.kestrune-restore" ] && break
    sleep 0.05
done
staged=$(find "$media/.kestrune-restore" -type f 2>/dev/null | wc -l)
kill_app
echo "killed with $staged files staged"
start_app
check_library_whole "a kill during a restore"
# The next start leaves nothing of the interrupted restore: no staging folder beside the library
# or in the media folder, no set-aside files, no journal.
leftovers=$(find "$work/bin" "$(dirname "$media")" "$media" -maxdepth 1 \( -name '.*restore*' -o -name '.*replaced*' -o -name '*.partial' \) -printf '%f ')
[ -z "$leftovers" ] || fail "after a kill during a restore the next start left: $leftovers"
library_rows >"$work/after-restore.rows"
if cmp -s "$work/after-restore.rows" "$work/backed-up.rows"; then
    echo "after the interrupted restore: the library backed up"
elif cmp -s "$work/after-restore.rows" "$work/before-restore.rows"; then
    echo "after the interrupted restore: the library as it was before the restore"
else
    diff "$work/backed-up.rows" "$work/after-restore.rows" || true
    fail "after a kill during a restore the library is neither the one backed up nor the one before"
fi
step "killed during a restore, library whole"

# Restored again, to its end: the library is the one backed up.
restore_backup
answer_with_return "Restore finished" 300
library_rows >"$work/restored.rows"
cmp -s "$work/restored.rows" "$work/backed-up.rows" ||
    { diff "$work/backed-up.rows" "$work/restored.rows" || true; fail "the restored library is not the one backed up"; }
check_library_whole "a restore"
step "restored: the library backed up"

# Quit and start again: the restored library is the one the program opens. Quitting blacks the
# lights out.
stop_app
grep '^frame' "$work/dmx.log" | tail -n 1 | grep -q ' 0 0 0 0 0 0 0 0$' ||
    fail "the lights were left on after the program quit: $(grep '^frame' "$work/dmx.log" | tail -n 1)"
start_app
library_rows >"$work/restarted.rows"
cmp -s "$work/restarted.rows" "$work/backed-up.rows" ||
    { diff "$work/backed-up.rows" "$work/restarted.rows" || true; fail "after a restart the library is not the one restored"; }
check_library_whole "a restart after the restore"
step "quit and start again after the restore"

# --- Crash safety: killed in the middle of an import batch. The batch is one step: after the
# next start the library holds all of it or none of it.
python3 - "$work/many" <<'PY'
import os, shutil, sys, wave
folder = sys.argv[1]
os.makedirs(folder)
rate = 48000
silence = bytes(4 * rate * 20)
for i in range(40):
    with wave.open(f"{folder}/Song {i:02d}.wav", "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(silence)
PY
before=$(sql "SELECT COUNT(*) FROM AudioFiles")
# The drop is not waited for: the window answers it only once the whole batch is in, and it is
# killed before that.
"$tools/ke_drop_files" "$main_window" "$tracks_x" "$tracks_y" "$work/many"/*.wav 2>/dev/null &
drop_pid=$!
for _ in $(seq 3000); do
    compgen -G "$media/many/Song *.wav" >/dev/null && break
    sleep 0.01
done
compgen -G "$media/many/Song *.wav" >/dev/null || fail "the import batch did not start"
kill_app
wait "$drop_pid" 2>/dev/null || true
start_app
check_library_whole "a kill during an import"
after=$(sql "SELECT COUNT(*) FROM AudioFiles")
# Each file is committed once it is in: a kill keeps those, and the next start removes whatever
# the import had copied without a row naming it.
[ "$after" -ge "$before" ] && [ "$after" -le $((before + 40)) ] ||
    fail "after a kill during an import of 40 tracks the library went from $before to $after tracks"
unnamed=0
for copied in "$media/many"/* "$media/many"/.[!.]*; do
    [ -e "$copied" ] || continue
    case $copied in *.luxan) continue ;; esac # a waveform's overview, kept beside its track
    name=${copied#"$media/"}
    [ "$(sql "SELECT COUNT(*) FROM AudioFiles WHERE Path = '$name'")" != 0 ] ||
        { echo "unnamed: $copied"; unnamed=$((unnamed + 1)); }
done
[ $unnamed = 0 ] || fail "$unnamed files of the killed import are in the media folder with no track naming them"
echo "tracks after the interrupted import: $after (before: $before)"
step "killed during an import batch, library whole"

stop_app
kill -TERM "$probe_pid"
wait "$probe_pid" || true
probe_pid=""
kill -TERM "$dmx_probe_pid"
wait "$dmx_probe_pid" || true
dmx_probe_pid=""
echo "PASS"
