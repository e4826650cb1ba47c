#!/usr/bin/env bash
# The whole program as a performer uses it: started from an empty library on JACK's dummy
# device with a probe client as its sound card, tracks with click tracks dropped on the
# library as a file manager drops them, quit and started again; and the program killed in the
# middle of an import, after which the library is whole and names no missing media file.
# Each step's time is printed.
set -euo pipefail

app_binary=$1
tools=$2 # ke_jack_probe, ke_drop_files, ke_close_request
[ -n "${DISPLAY:-}" ] || { echo "needs a display"; exit 1; }
if [ -z "${KE_JACK_RUNNING:-}" ]; then
    echo "SKIP: needs JACK's dummy device (./test.sh starts it)"
    exit 77
fi

work=$(mktemp -d)
app_pid=""
probe_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$probe_pid" ] && kill -TERM "$probe_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME/.Kestrune" "$work/bin"
# The library lies beside the executable: a copy of the program's folder with a fresh library.
for extra in "$(dirname "$app_binary")"/*; do
    cp -r "$extra" "$work/bin/"
done
app="$work/bin/$(basename "$app_binary")"
library="$work/bin/Kestrune.db"
media="$XDG_DATA_HOME/Kestrune/Media Files"
settings="$HOME/.Kestrune/Kestrune.settings"
# The machine has no MIDI devices: the program's MIDI output is a log of what it emits.
export KE_MIDI_LOG="$work/midi.log"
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

# --- The sound card: a probe client with four inputs, chosen as the output device in the
# program's settings, as a user chooses it on the Audio/MIDI Devices page.
probe_name="keprobe$$"
"$tools/ke_jack_probe" "$probe_name" "$work/probe.log" &
probe_pid=$!
for _ in $(seq 100); do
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
for n, (name, freq) in enumerate([("Opener", 220.0), ("Ballad", 330.0), ("Closer", 440.0)]):
    write(f"{folder}/{name}.wav", 12, lambda i, f=freq: 0.5 * math.sin(2 * math.pi * f * i / rate))
    # A click every half second (120 bpm), 20 ms long.
    write(f"{folder}/{name} click.wav", 12, lambda i: 0.25 if i % (rate // 2) < rate // 50 else 0.0)
PY

# --- The program's windows, found and answered as in the start-up test.
app_windows() {
    local id pid name
    for id in $(xdotool search --onlyvisible --pid "$app_pid" --name "." 2>/dev/null || true); do
        pid=$(xdotool getwindowpid "$id" 2>/dev/null || true)
        name=$(xdotool getwindowname "$id" 2>/dev/null || true)
        if [ "$pid" = "$app_pid" ] && [ -n "$name" ]; then
            echo "$id $name"
        fi
    done
}

# Starts the program, answers every box with Return (titles into $work/boxes) and waits until
# the main window has been up with no box for a while; $main_window is its id.
# The program runs once per machine: another test run's program makes it end at once. It is
# then started again once that one has gone.
source "$(dirname "$0")/instance_lock.sh"

start_app() {
    local quiet=0 id name answered code attempts=0
    : >"$work/boxes"
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    main_window=""
    lighting_window=""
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
                lighting_window=$id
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

# The lighting controller's window opens over the main window: it is moved aside, as a user
# drags it, so that it covers nothing the steps press or photograph.
move_lighting_aside() {
    [ -n "$lighting_window" ] && xdotool windowmove --sync "$lighting_window" 980 480 2>/dev/null || true
}

# Answers the boxes the program shows while it runs (tips), until none has come for a second.
answer_boxes() {
    local id name quiet=0 found
    for _ in $(seq 100); do
        found=0
        while read -r id name; do
            [ "$name" = "$title" ] || [ "$name" = "$lighting_title" ] && continue
            timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
            xdotool key Return
            found=1
            sleep 0.3
        done < <(app_windows)
        if [ $found = 0 ]; then
            quiet=$((quiet + 1))
            [ $quiet -ge 5 ] && return 0
        else
            quiet=0
        fi
        sleep 0.2
    done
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

# Ends the program as the system asks it to (SIGINT) and expects a clean exit.
stop_app() {
    kill -INT "$app_pid"
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after a quit request"
    wait "$app_pid" || fail "the program ended with an error after a quit request"
    app_pid=""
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

"$tools/ke_close_request" --intern || fail "could not prepare the close protocol's atoms"
step "prepared tracks, probe and settings"

# --- From an empty library.
start_app
# The start-up tip may come too; it is answered like any box.
grep -qx "Track library is empty" "$work/boxes" || fail "boxes at the first start: $(tr '\n' '|' <"$work/boxes")"
move_lighting_aside
step "first start, empty library"

# The program plays on the probe: all four of its outputs reach it, and nothing plays yet.
for _ in $(seq 50); do
    [ "$(grep -c '^connected [1-4] 1$' "$work/probe.log")" = 4 ] && break
    sleep 0.1
done
[ "$(grep -c '^connected [1-4] 1$' "$work/probe.log")" = 4 ] ||
    { cat "$work/probe.log"; fail "the program's outputs 1-4 do not reach the sound card"; }
sleep 1
grep -q '^level' "$work/probe.log" && fail "the program played something while idle: $(grep -m1 '^level' "$work/probe.log")"
step "outputs 1-4 on the sound card, silent while idle"

# --- Import: the songs and their click tracks dropped on "Tracks".
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-empty.png"
tracks_x=${KE_TRACKS_X:-110}
tracks_y=${KE_TRACKS_Y:-250}
drop_on_tracks "$work/songs"/*.wav
for _ in $(seq 100); do
    [ "$(sql "SELECT COUNT(*) FROM AudioFiles")" = 6 ] && break
    sleep 0.1
done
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
move_lighting_aside
eval "$(xdotool getwindowgeometry --shell "$main_window")"
[ "$X" = 70 ] && [ "$Y" = 40 ] || fail "the window came back at $X,$Y instead of 70,40"
[ "$(sql "SELECT COUNT(*) FROM AudioFiles")" = 6 ] || fail "the tracks did not survive a restart"
step "quit and start again"

# --- Play a track: a double click on "Opener" loads it, "Play" plays it and stops it. The
# song reaches outputs 1-2 and its click outputs 3-4, a click every half second.
xdotool mousemove --window "$main_window" "${KE_OPENER_X:-98}" "${KE_OPENER_Y:-222}" click --repeat 2 --delay 80 1
sleep 1
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window root "$KE_SCREENSHOT_DIR/scenario-loaded-screen.png" && import -window "$main_window" "$KE_SCREENSHOT_DIR/main-window.png"
heard_before=$(grep -c '^level' "$work/probe.log" || true)
# Pressed as a hand presses: the pointer comes from beside the button and the button is held
# for a moment (a press and release in the same instant can be lost).
press_at() {
    xdotool mousemove --window "$main_window" "$1" "$(($2 + 40))"
    sleep 0.2
    xdotool mousemove --window "$main_window" "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
}
play_button() {
    press_at "${KE_PLAY_X:-730}" "${KE_PLAY_Y:-220}"
}
play_button
sleep 1
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-playing.png"
sleep 2
play_button
sleep 0.5
[ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/scenario-stopped.png"
{ grep '^level' "$work/probe.log" || true; } | tail -n +"$((heard_before + 1))" >"$work/played.log"
awk '{ for (p = 1; p <= 4; ++p) if ($(p + 2) > peak[p]) peak[p] = $(p + 2) }
     END { printf "peaks heard: %.3f %.3f %.3f %.3f\n", peak[1], peak[2], peak[3], peak[4] }' "$work/played.log"
# The song is a sine of 0.5 and its click pulses of 0.25, 20 ms every 500 ms: the click's
# onsets (a level after 100 ms of silence on output 3) come at that pace.
awk 'BEGIN { bad = 0 }
     { song = $3 > 0.05 && $4 > 0.05; if (song) songBlocks++ }
     $5 > 0.02 && $6 > 0.02 { if (last == "" || $2 - last > 100) { if (onset != "") { gap = $2 - onset; if (gap < 400 || gap > 600) bad++; gaps++ } onset = $2 } last = $2 }
     END { printf "song heard in %d of the 10-ms steps, %d click gaps, %d off the beat\n", songBlocks, gaps, bad;
           exit !(songBlocks >= 150 && gaps >= 3 && bad == 0) }' "$work/played.log" ||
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
sleep 1
answer_boxes
press_at "${KE_BANK_X:-287}" "${KE_BANK_Y:-161}"
sleep 0.5
drag "${KE_PRESET_X:-598}" "${KE_RED_Y:-227}" 230 540
for _ in $(seq 50); do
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
move_lighting_aside
check_library_whole "a kill during a light-show edit"
after=$(sql "SELECT group_concat(BankName || ' ' || PresetName, '|') FROM (SELECT * FROM LuxanCues ORDER BY CueTime)")
case "$after" in
    "Front Wash Red" | "Front Wash Red|Front Wash Blue") echo "cues after the interrupted edit: $after" ;;
    *) fail "after a kill during a light-show edit the cues are: $after" ;;
esac
step "killed during a light-show edit, library whole"

# --- Back up, change the library, restore, and kill the program while it restores: after the
# next start the library is the one backed up or the one before the restore, never a mix.
window_titled() {
    app_windows | awk -v want="$1" '{ id = $1; $1 = ""; sub(/^ /, ""); if ($0 == want) { print id; exit } }'
}
# Waits for the window titled $1; its id in $found_window.
await_window() {
    found_window=""
    for _ in $(seq 100); do
        found_window=$(window_titled "$1")
        [ -n "$found_window" ] && return 0
        sleep 0.1
    done
    fail "no window titled '$1'"
}
answer_with_return() {
    await_window "$1"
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
    # second one takes it.
    local _i
    for _i in $(seq 30); do
        [ $((_i % 10)) = 1 ] && xdotool key Return
        sleep 0.05
        [ -z "$(window_titled "$1")" ] && return 0
    done
    fail "the chooser '$1' did not take $2"
}
library_rows() {
    sql "SELECT Name || ' ' || Path FROM AudioFiles ORDER BY Name; SELECT BankName || ' ' || PresetName FROM LuxanCues ORDER BY CueTime"
}
open_file_menu_item() {
    press_at "${KE_FILE_MENU_X:-23}" "${KE_FILE_MENU_Y:-14}"
    sleep 0.8
    press_at 68 "$1"
}

# A long track, so that a restore of the backup lasts long enough to be interrupted.
python3 - "$work/long" <<'PY'
import os, sys, wave
os.makedirs(sys.argv[1])
with wave.open(f"{sys.argv[1]}/Long.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000); w.writeframes(bytes(4 * 48000 * 600))
PY
drop_on_tracks "$work/long/Long.wav"
for _ in $(seq 200); do
    [ "$(sql "SELECT COUNT(*) FROM AudioFiles")" = 7 ] && break
    sleep 0.1
done
rm -r "$work/long"

open_file_menu_item "${KE_BACKUP_ITEM_Y:-70}"
answer_with_return "Backup shows..."
choose_file "Backup to .kxq file..." "$work/show.kxq"
for _ in $(seq 300); do
    [ -n "$(window_titled "Backup finished")" ] && break
    sleep 0.1
done
answer_with_return "Backup finished"
[ -s "$work/show.kxq" ] || fail "no backup was written"
library_rows >"$work/backed-up.rows"
step "library backed up"

# The library changes: one more track.
python3 - "$work/encore" <<'PY'
import os, sys, wave
os.makedirs(sys.argv[1])
with wave.open(f"{sys.argv[1]}/Encore.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000); w.writeframes(bytes(4 * 48000 * 3))
PY
drop_on_tracks "$work/encore/Encore.wav"
for _ in $(seq 100); do
    [ "$(sql "SELECT COUNT(*) FROM AudioFiles")" = 8 ] && break
    sleep 0.1
done
library_rows >"$work/before-restore.rows"
cmp -s "$work/backed-up.rows" "$work/before-restore.rows" && fail "the library did not change after the backup"

open_file_menu_item "${KE_RESTORE_ITEM_Y:-91}"
answer_with_return "Warning!!!"
# The restore starts as the chooser closes; the program is killed straight away.
choose_file "Choose a backup to load..." "$work/show.kxq"
kill_app
start_app
move_lighting_aside
check_library_whole "a kill during a restore"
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
open_file_menu_item "${KE_RESTORE_ITEM_Y:-91}"
answer_with_return "Warning!!!"
choose_file "Choose a backup to load..." "$work/show.kxq"
for _ in $(seq 300); do
    [ -n "$(window_titled "Restore finished")" ] && break
    sleep 0.1
done
answer_with_return "Restore finished"
library_rows >"$work/restored.rows"
cmp -s "$work/restored.rows" "$work/backed-up.rows" ||
    { diff "$work/backed-up.rows" "$work/restored.rows" || true; fail "the restored library is not the one backed up"; }
check_library_whole "a restore"
step "restored: the library backed up"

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
drop_on_tracks "$work/many"/*.wav
for _ in $(seq 400); do
    compgen -G "$media/many/Song *.wav" >/dev/null && break
    sleep 0.01
done
compgen -G "$media/many/Song *.wav" >/dev/null || fail "the import batch did not start"
kill_app
start_app
check_library_whole "a kill during an import"
after=$(sql "SELECT COUNT(*) FROM AudioFiles")
[ "$after" = "$before" ] || [ "$after" = $((before + 40)) ] ||
    fail "after a kill during an import of 40 tracks the library went from $before to $after tracks"
echo "tracks after the interrupted import: $after (before: $before)"
step "killed during an import batch, library whole"

stop_app
kill -TERM "$probe_pid"
wait "$probe_pid" || true
probe_pid=""
echo "PASS"
