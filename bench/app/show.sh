#!/usr/bin/env bash
# The real program with a show of many songs, run as a performer runs it, on JACK's dummy device
# with a probe client as its sound card and the bundled stand-in lighting controller:
#   memory:   its resident set at idle after start-up, and again once the show is selected in
#             the Show Library and the set player has preloaded every song and click track
#             (each of their files open in the process) and the process is quiet again;
#   lateness: then the show's first song is played with SPACE, every song still preloaded. It
#             is silent but for a short loud beep at each of its cues (irregular spacing); a
#             cue's lateness is the time the lighting controller got it (its call log, timed by
#             KE_STANDIN_LOG_CLOCK) minus the time its beep's onset reached the probe: light
#             against sound. Both are on the monotonic clock. The probe stamps its peaks every
#             10 ms, 0-10 ms after the block of 10.7 ms that carried them, on a device that runs
#             without real-time scheduling: a single lateness is known only to about 10 ms, a
#             cue can seem early, and the median and p99 of many cues are what to compare.
#             Each cue has a memo whose MIDI chunk (a program change) goes to the MIDI log: its
#             lateness is the time the log wrote it minus the beep's onset.
#   gap:      the cue song starts the next song by itself (auto-start): the time from the cue
#             song's end (its first beep's onset, less that beep's time in the song, plus the
#             song's length) to the next song's onset at the probe.
#   joints:   the songs after it follow one another by themselves (JOINTS of them, 6 by
#             default), each opening with a beep, a cue and a memo whose chunk (program change
#             6) go with it at 0.0 s; they play the controller's two shows in turns of two songs,
#             so that some joints stay in one lighting show and the others switch to the other
#             show. At each joint: the light (the controller's call of the song's opening cue)
#             and the chunk against the beep, apart for the joints that switch the show.
#   stalls:   the longest time the program's message thread could not run while songs played
#             (from SPACE until the run ends, the follower playing on after the cue song), and
#             how many times it could not run for over 50 ms (KE_MESSAGE_STALL_LOG: stalls over
#             20 ms, each known to its 10 ms beat).
# While the song plays, the performer does one of these (a condition per run, the conditions
# taking turns, each run RUNS times):
#   idle      nothing;
#   import    drops 30 new tracks on the Track Library;
#   edits     renames the show twice and types in the Track Library's filter box;
#   backup    backs the library up ("File > Backup shows...");
#   load      nothing, with 8 busy processes on the machine.
# Run by hand, never by the test command:
#   bench/app/show.sh [SONGS] [RUNS] [CONDITIONS] [JOINTS]
#   (defaults: 200 songs, 2 runs, "idle import edits backup load", 6 joints)
# Uses the built program in build/bin, its empty library in build/lib and the probe in build/tests
# (./test.sh or `ke_build KestruneSetlist ke_library_db ke_jack_probe ke_drop_files` builds them).
# Starts its own virtual display and JACK's dummy device unless DISPLAY and JACK_DEFAULT_SERVER
# are set. KE_SCREENSHOT_DIR keeps pictures of the show loaded and played.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/../../tests/app/program.sh"
work=$(mktemp -d)
app_pid=""
probe_pid=""
stop_run() {
    if declare -F stop_condition >/dev/null; then stop_condition; fi
    if [ -n "$app_pid" ]; then kill -9 "$app_pid" 2>/dev/null || true; fi
    if [ -n "$probe_pid" ]; then
        kill -TERM "$probe_pid" 2>/dev/null || true
        wait "$probe_pid" 2>/dev/null || true
    fi
    app_pid=""
    probe_pid=""
}
trap 'stop_run; ke_stop_started; rm -rf "$work"' EXIT

songs=${1:-200}
runs=${2:-2}
conditions=${3:-idle import edits backup load}
joints=${4:-6}
cues=60
probe_binary="$build_dir/tests/ke_jack_probe"
drop_binary="$build_dir/tests/ke_drop_files"
[ -x "$build_dir/bin/KestruneSetlist" ] && [ -f "$build_dir/lib/kestrune-setlist/Kestrune.db" ] &&
    [ -x "$probe_binary" ] && [ -x "$drop_binary" ] ||
    { echo "build the program and its tools first (ke_build KestruneSetlist ke_library_db ke_jack_probe ke_drop_files)"; exit 1; }
[ -f "$build_dir/lib/kestrune-setlist/registry.conf" ] || ke_register_standin
[ -n "${DISPLAY:-}" ] || ke_start_xvfb
[ -n "${JACK_DEFAULT_SERVER:-}" ] || ke_start_dummy_audio
[ "$joints" -lt "$songs" ] || { echo "fewer joints than songs, please"; exit 1; }

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME/.Kestrune" "$work/bin"
cp -r "$build_dir/bin/." "$work/bin/"
cp -r "$build_dir/lib" "$work/"
rm -f "$work/bin"/Kestrune.db*
mkdir -p "$XDG_DATA_HOME/Kestrune"
cp "$work/lib/kestrune-setlist/Kestrune.db" "$XDG_DATA_HOME/Kestrune/"
app="$work/bin/KestruneSetlist"
library="$XDG_DATA_HOME/Kestrune/Kestrune.db"
media="$XDG_DATA_HOME/Kestrune/Media Files"
title="Kestrune Setlist V1.9.5"
lighting_title="Kestrune Active"
export KE_STANDIN_LOG="$work/standin.log" KE_STANDIN_LOG_CLOCK=1
# Without MIDI devices the program's MIDI output is a file; nothing here sends MIDI.
export KE_MIDI_LOG="$work/midi.log"
export KE_MESSAGE_STALL_LOG="$work/stalls.log"

# --- The media: the cue song, a beep of 1 kHz at 0.8 for 30 ms at each cue time, and songs of
# 4 s each with a click track of their own, every song with a pitch of its own.
python3 - "$media/Bench" "$songs" "$cues" "$work/cues" "$joints" <<'PY'
import array, math, os, sys, wave
folder, songs, cues, cue_list, joints = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
os.makedirs(folder)
rate = 48000
def write(path, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(frames)
def second_of(sample):
    data = array.array("h")
    for i in range(rate):
        v = int(sample(i) * 32767)
        data.extend((v, v))
    return data.tobytes()

# Cue times 2 s apart at first, then 0.6 s to 1.4 s apart in an irregular order.
presets = [("Front Wash", p) for p in ("Warm", "Cold", "Red", "Blue")] + \
          [("Back Light", p) for p in ("White", "Amber", "Strobe")] + \
          [("Movers", p) for p in ("Sweep", "Circle", "Ballyhoo")]
times, t = [], 2.0
for k in range(cues):
    times.append(round(t, 3))
    t += 0.6 + ((k * 37) % 17) / 16 * 0.8
length = times[-1] + 1.5
silence = bytearray(4 * int(length * rate))
beep = second_of(lambda i: 0.8 * math.sin(2 * math.pi * 1000 * i / rate) if i < rate * 3 // 100 else 0.0)[:4 * rate * 3 // 100]
for time in times:
    start = 4 * int(time * rate)
    silence[start:start + len(beep)] = beep
write(f"{folder}/Cue beeps.wav", bytes(silence))
with open(cue_list, "w") as out:
    for k, time in enumerate(times):
        bank, preset = presets[k % len(presets)]
        out.write(f"{time}\t{bank}\t{preset}\n")
    out.write(f"length\t{length}\n")

click = second_of(lambda i: 0.25 if i % (rate // 2) < rate // 50 else 0.0) * 4
for n in range(2, songs + 1):
    song = second_of(lambda i: 0.3 * math.sin(2 * math.pi * (100 + n) * i / rate))
    first = song
    # A song after a joint opens with the beep, as loud as the cue song's.
    if n <= joints + 1:
        first = beep + song[len(beep):]
    write(f"{folder}/Song {n:03d}.wav", first + song * 3)
    write(f"{folder}/Song {n:03d} click.wav", click)
PY
song_length=$(awk -F'\t' '$1 == "length" { print $2 }' "$work/cues")

# --- The library: a fresh one, the tracks above, each with its default light show; the cue
# song's light show holds its cues; one show of all the songs, the cue song first.
rm -f "$library"
sqlite3 "$library" <"$repo_root/src/datastore/Kestrune.sql"
{
    echo "BEGIN;"
    echo "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES (1, 'Cue beeps', 'Bench/Cue beeps.wav', $song_length);"
    echo "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < $songs)
          INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs)
          SELECT i, printf('Song %03d', i), printf('Bench/Song %03d.wav', i), 4 FROM n;"
    echo "INSERT INTO AudioFiles(Name, Path, LengthSecs, MainAudioFileID)
          SELECT Name || ' click', replace(Path, '.wav', ' click.wav'), 4, AudioFileID FROM AudioFiles WHERE AudioFileID > 1;"
    echo "INSERT INTO LightShows(LightShowID, Name, AudioFileID, LuxanShowName, Tempo)
          SELECT AudioFileID, 'Default lightshow', AudioFileID, '', 120 FROM AudioFiles WHERE MainAudioFileID = 0;"
    # The songs after the joints: two on the controller's first show, two on its other one, and
    # so on, each with its opening cue (a fade of 2 s) and memo chunk at 0.0 s.
    for k in $(seq "$joints"); do
        if [ $(((k - 1) / 2 % 2)) = 1 ]; then
            echo "UPDATE LightShows SET LuxanShowName = 'Theatre' WHERE LightShowID = $((k + 1));"
            echo "INSERT INTO LuxanCues(LightShowID, CueTime, BankName, PresetName, FadeInTime) VALUES ($((k + 1)), 0, 'House', 'Full', 2);"
        else
            echo "UPDATE LightShows SET LuxanShowName = 'Club Night' WHERE LightShowID = $((k + 1));"
            echo "INSERT INTO LuxanCues(LightShowID, CueTime, BankName, PresetName, FadeInTime) VALUES ($((k + 1)), 0, 'Front Wash', 'Cold', 2);"
        fi
        echo "INSERT INTO ShowMemos(LightShowID, ShortName, Memo, MemoTime, MemoLength, StartMidiEventID) VALUES ($((k + 1)), 'Open', 'Song $((k + 1))', 0, 0.3, 2);"
    done
    awk -F'\t' '$1 != "length" { printf "INSERT INTO LuxanCues(LightShowID, CueTime, BankName, PresetName) VALUES (1, %s, '\''%s'\'', '\''%s'\'');\n", $1, $2, $3 }' "$work/cues"
    # At each cue a short memo whose chunk sends program change 5 on channel 1 to the MIDI log.
    echo "INSERT INTO MidiEvents(MidiEventID, Name, Category) VALUES (1, 'Patch', 'Bench');"
    echo "INSERT INTO MidiMessages(MidiEventID, Time, OutDevice, Channel, Message, Data1) VALUES (1, 0, 'Kestrune MIDI Log', 0, 192, 5);"
    echo "INSERT INTO MidiEvents(MidiEventID, Name, Category) VALUES (2, 'Opening', 'Bench');"
    echo "INSERT INTO MidiMessages(MidiEventID, Time, OutDevice, Channel, Message, Data1) VALUES (2, 0, 'Kestrune MIDI Log', 0, 192, 6);"
    awk -F'\t' '$1 != "length" { printf "INSERT INTO ShowMemos(LightShowID, ShortName, Memo, MemoTime, MemoLength, StartMidiEventID) VALUES (1, '\''Cue'\'', '\''Cue %d'\'', %s, 0.3, 1);\n", NR, $1 }' "$work/cues"
    echo "INSERT INTO Sets(SetID, Name) VALUES (1, 'Long show');"
    echo "INSERT INTO SetElements(SetID, LightShowID, PlayOrder, AutoStart) SELECT 1, LightShowID, LightShowID - 1, LightShowID <= $joints FROM LightShows;"
    echo "COMMIT;"
} | sqlite3 "$library"
# The files the set player opens to preload the show: every song and every click track.
show_files=$(sqlite3 "$library" "SELECT COUNT(*) FROM AudioFiles")
echo "library: $songs songs in one show, $show_files files, the first song with $cues cues over $song_length s, then $joints joints"

rss_kb() {
    awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status"
}

# Waits until the program has used next to no CPU for $1 ms (after its start-up): the show's
# clock wakes it now and then even at rest, a clock tick (10 ms of CPU) in a while.
await_idle() {
    local last quiet_since ticks
    last=$(cpu_ticks "$app_pid")
    quiet_since=$(now_ms)
    for _ in $(seq 1200); do
        sleep 0.05
        ticks=$(cpu_ticks "$app_pid")
        if [ "$ticks" -gt $((last + 1)) ]; then
            last=$ticks
            quiet_since=$(now_ms)
        elif [ $(($(now_ms) - quiet_since)) -ge "$1" ]; then
            return 0
        fi
    done
    fail "the program did not come to rest after its start"
}

# Waits until the program uses under 10 % of a CPU over a second: with a show on the screen its
# clocks and timers never let it rest entirely (about 4 % here).
await_quiet() {
    local before after
    for _ in $(seq 120); do
        before=$(cpu_ticks "$app_pid")
        sleep 1
        after=$(cpu_ticks "$app_pid")
        [ $((after - before)) -le $(($(getconf CLK_TCK) / 10)) ] && return 0
    done
    fail "the program did not come to rest after the show was selected"
}

# The files of the media folder the program holds open.
open_media_files() {
    find /proc/"$app_pid"/fd -lname "$media/*" 2>/dev/null | wc -l
}

fail() {
    echo "FAIL: $*"
    [ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window root "$KE_SCREENSHOT_DIR/show-failure.png" 2>/dev/null
    [ -f "$work/app.log" ] && tail -20 "$work/app.log"
    exit 1
}

# Starts the program and waits for its main window with no box over it (a box is answered with
# Return); the lighting controller's window is moved aside.
start_app() {
    local id name quiet=0 answered lighting=""
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    main_window=""
    for _ in $(seq 600); do
        kill -0 "$app_pid" 2>/dev/null || return 1
        answered=0
        while read -r id name; do
            if [ "$name" = "$title" ]; then
                main_window=$id
            elif [ "$name" = "$lighting_title" ]; then
                lighting=$id
            else
                timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
                xdotool key Return 2>/dev/null || true
                answered=1
                sleep 0.3
            fi
        done < <(app_windows)
        if [ $answered = 0 ] && [ -n "$main_window" ]; then
            quiet=$((quiet + 1))
            if [ $quiet -ge 10 ]; then
                [ -n "$lighting" ] && xdotool windowmove --sync "$lighting" 980 480 2>/dev/null || true
                return 0
            fi
        else
            quiet=0
        fi
        sleep 0.1
    done
    fail "no window titled '$title' after 60 seconds"
}

# Pressed as a hand presses: the pointer comes from beside the point and the button is held.
click_at() {
    press_in "$main_window" "$@"
}

# The beeps' onsets at the probe in ms, one a line: output 1 as loud as a beep (0.8; the next
# songs play at 0.3) after 200 ms without. The cue song's come first, then one a joint.
beep_onsets() {
    awk '$1 == "level" && $3 >= 0.5 { if ($2 - last > 200) print $2; last = $2 }' "$work/probe.log"
}

# Each cue's lateness in ms, one a line, from the controller's log and the probe's levels; the
# cues must come in their order, each with its own bank and preset.
lateness() {
    awk -F'\t' -v cues="$work/cues" -v calls="$work/standin.log" -v onsets="$work/onsets" 'BEGIN {
        while ((getline line < cues) > 0) { split(line, f, "\t"); if (f[1] != "length") want[++n] = "'\''" f[2] "'\'' '\''" f[3] "'\''" }
        while ((getline line < calls) > 0) {
            if (line !~ /^[0-9.]+ triggerPreset / || t == n) continue
            stamp = substr(line, 1, index(line, " ") - 1)
            rest = substr(line, index(line, " ") + 15)
            got[++t] = rest; at[t] = stamp
        }
        while ((getline line < onsets) > 0) onset[++o] = line
        if (t != n || o != n) { printf "expected %d cues, the controller got %d and the probe heard %d beeps\n", n, t, o > "/dev/stderr"; exit 1 }
        for (k = 1; k <= n; ++k) {
            if (index(got[k], want[k]) != 1) { printf "cue %d: got %s, expected %s\n", k, got[k], want[k] > "/dev/stderr"; exit 1 }
            printf "%.3f\n", at[k] - onset[k]
        }
    }'
}

# The cues of the song as the controller got them before its end: how many of the cues never
# came, and how many came more than once.
missing_and_doubled() {
    awk -F'\t' -v calls="$work/standin.log" -v until="$(cue_song_end)" 'BEGIN {
        while ((getline line < calls) > 0) if (line ~ /^[0-9.]+ triggerPreset / && line + 0 < until - 250) ++got
    }
    $1 != "length" { ++n }
    END {
        missing = n - got; if (missing < 0) missing = 0
        doubled = got - n; if (doubled < 0) doubled = 0
        printf "%d %d\n", missing, doubled
    }' "$work/cues"
}

# Each memo chunk's lateness in ms, one a line: the MIDI log's time of the k-th program change
# minus the k-th beep's onset (chunks missing at the end are left out).
chunk_lateness() {
    awk -v midi="$work/midi.log" -v onsets="$work/onsets" 'BEGIN {
        while ((getline line < midi) > 0) { split(line, f, " "); if (f[2] == "c0" && f[3] == "05") sent[++s] = f[1] }
        while ((getline line < onsets) > 0) onset[++o] = line
        for (k = 1; k <= s && k <= o; ++k) printf "%.3f\n", sent[k] - onset[k]
    }'
}

# When the cue song ended, on the monotonic clock in ms: its first beep's onset, less that beep's
# time in the song, plus the song's length.
cue_song_end() {
    awk -v first_time="$(head -1 "$work/cues" | cut -f1)" -v length_s="$song_length" \
        'NR == 1 { printf "%.3f\n", $1 - first_time * 1000 + length_s * 1000 }' "$work/onsets"
}

# At each joint, the lateness in ms of the next song's opening cue at the controller and of its
# chunk in the MIDI log against its beep, one joint a line: "same" or "switch" (the song plays
# the controller's other show), the light's lateness, the chunk's ("none" when it never came)
# and the gap before the beep (the song before it ended where it began plus its 4 s).
joint_lateness() {
    awk -v joints="$joints" -v calls="$work/standin.log" -v midi="$work/midi.log" -v onsets="$work/joint-onsets" \
        -v song_end="$(cue_song_end)" 'BEGIN {
        while ((getline line < calls) > 0) {
            if (line !~ /^[0-9.]+ triggerPreset /) continue
            stamp[++t] = line + 0
            cue[t] = line
        }
        while ((getline line < midi) > 0) { split(line, f, " "); if (f[2] == "c0" && f[3] == "06") sent[++s] = f[1] }
        while ((getline line < onsets) > 0) onset[++o] = line
        for (k = 1; k <= joints; ++k) {
            other = int((k - 1) / 2) % 2 == 1
            wanted = other ? "'\''House'\'' '\''Full'\''" : "'\''Front Wash'\'' '\''Cold'\''"
            kind = (k > 1 && int((k - 2) / 2) % 2 != other) || (k == 1 && other) ? "switch" : "same"
            if (k > o) { printf "%s none none none\n", kind; continue }
            light = "none"; chunk = "none"
            for (i = 1; i <= t; ++i) if (stamp[i] > onset[k] - 500 && index(cue[i], wanted) > 0) { light = sprintf("%.3f", stamp[i] - onset[k]); break }
            for (i = 1; i <= s; ++i) if (sent[i] > onset[k] - 500) { chunk = sprintf("%.3f", sent[i] - onset[k]); break }
            printf "%s %s %s %.0f\n", kind, light, chunk, onset[k] - (k == 1 ? song_end : onset[k - 1] + 4000)
        }
    }'
}

# The gap in ms between the cue song's end and the next song's onset: the beeps are at 0.8, the
# next songs' tones at 0.3.
next_song_gap() {
    awk -v first_time="$(head -1 "$work/cues" | cut -f1)" -v length_s="$song_length" -v probe="$work/probe.log" 'BEGIN {
        while ((getline line < probe) > 0) {
            split(line, f, " ")
            if (f[1] != "level") continue
            if (first == "" && f[3] >= 0.5) first = f[2]
            if (first != "" && f[2] > first + (length_s - first_time) * 1000 - 500 && f[3] > 0.1) { next_on = f[2]; break }
        }
        if (first == "" || next_on == "") { print "none"; exit }
        printf "%.0f\n", next_on - (first - first_time * 1000 + length_s * 1000)
    }'
}

# Now on the monotonic clock in ms, the clock of the program's logs and of the probe.
monotonic_ms() {
    python3 -c 'import time; print("%.3f" % (time.monotonic() * 1000))'
}

# The length in ms of each message-thread stall that overlaps $1..$2 (monotonic ms), one a line.
stalls_between() {
    [ -f "$work/stalls.log" ] || return 0
    awk -v from="$1" -v until="$2" '$1 > from && $1 - $2 < until { print $2 }' "$work/stalls.log"
}

# The longest of the stalls on stdin and how many are over 50 ms.
stall_summary() {
    sort -g | awk '{ v[++n] = $1; if ($1 > 50) ++over } END {
        if (n == 0) printf "longest under 20 ms, 0 over 50 ms"
        else printf "longest %.0f ms, %d over 50 ms", v[n], over }'
}

# count, median, p99 (nearest rank) and max of the numbers on stdin
summary() {
    sort -g | awk '{ v[++n] = $1 } END {
        if (n == 0) { printf "none"; exit }
        p = int(0.99 * n); if (p < 0.99 * n) ++p
        m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        printf "%d, median %.1f, p99 %.1f, max %.1f ms", n, m, v[p], v[n] }'
}

# --- What the performer does while the song plays, started a few seconds into it.
tracks_x=${KE_TRACKS_X:-110}
tracks_y=${KE_TRACKS_Y:-250}
await_window() {
    found_window=""
    for _ in $(seq "${2:-100}"); do
        found_window=$(window_titled "$1")
        [ -n "$found_window" ] && return 0
        sleep 0.1
    done
    return 1
}
answer_with_return() {
    await_window "$@" || return 1
    timeout 5 xdotool windowfocus --sync "$found_window" 2>/dev/null || true
    xdotool key Return
    sleep 0.3
}
choose_file() {
    await_window "$1" || return 1
    eval "$(xdotool getwindowgeometry --shell "$found_window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 65)) click --repeat 3 --delay 60 1
    sleep 0.2
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    for _i in $(seq 30); do
        [ $((_i % 10)) = 1 ] && xdotool key Return
        sleep 0.05
        [ -z "$(window_titled "$1")" ] && return 0
    done
}
open_menu_item() {
    press_in "$main_window" "$1" 14
    await_window menu 100
    sleep 0.5
    press_in "$main_window" "$2" "$3"
}
rename_show() {
    press_in "$main_window" "${KE_SHOWS_TAB_X:-139}" "${KE_SHOWS_TAB_Y:-109}"
    sleep 0.3
    press_in "$main_window" "${KE_SHOW_X:-70}" "${KE_SHOW_Y:-168}"
    sleep 0.3
    open_menu_item 197 220 60
    await_window "Edit show name:" || return 0
    press_in "$found_window" 175 87
    sleep 0.2
    xdotool key ctrl+a
    xdotool type --delay 10 "$1"
    xdotool key Return
    sleep 0.5
}
busy_pids=()
performer_pid=""
start_condition() {
    case $1 in
        idle) ;;
        load)
            for _ in $(seq 8); do
                (while :; do :; done) &
                busy_pids+=($!)
            done
            ;;
        import)
            python3 - "$work/import-$run" <<'PY'
import math, os, sys, wave
folder = sys.argv[1]
os.makedirs(folder)
for n in range(1, 31):
    with wave.open(f"{folder}/Imported {n:02d}.wav", "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
        w.writeframes(bytes(4 * 48000 * 3))
PY
            (
                sleep 4
                press_in "$main_window" "${KE_TRACKS_TAB_X:-46}" "${KE_TRACKS_TAB_Y:-109}"
                sleep 0.5
                "$drop_binary" "$main_window" "$tracks_x" "$tracks_y" "$work/import-$run"/*.wav
            ) >/dev/null 2>&1 &
            performer_pid=$!
            ;;
        edits)
            (
                sleep 4
                rename_show "Renamed show"
                sleep 2
                rename_show "Long show"
                press_in "$main_window" "${KE_TRACKS_TAB_X:-46}" "${KE_TRACKS_TAB_Y:-109}"
                sleep 0.5
                press_in "$main_window" "${KE_FILTER_X:-150}" "${KE_FILTER_Y:-146}"
                for _ in $(seq 4); do
                    xdotool type --delay 150 "song 1"
                    for _ in $(seq 6); do xdotool key --delay 150 BackSpace; done
                done
            ) >/dev/null 2>&1 &
            performer_pid=$!
            ;;
        backup)
            (
                sleep 4
                open_menu_item 23 68 "${KE_BACKUP_ITEM_Y:-70}"
                answer_with_return "Backup shows..."
                choose_file "Backup to .kxq file..." "$work/backup-$run.kxq"
                answer_with_return "Backup finished" 600
            ) >/dev/null 2>&1 &
            performer_pid=$!
            ;;
    esac
}
stop_condition() {
    if [ -n "$performer_pid" ]; then
        kill "$performer_pid" 2>/dev/null || true
        wait "$performer_pid" 2>/dev/null || true
    fi
    performer_pid=""
    local pid
    for pid in "${busy_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    busy_pids=()
}

probe_name="kebenchprobe$$"
cat >"$HOME/.Kestrune/Kestrune.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioDeviceState" val="&lt;DEVICESETUP deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;$probe_name&quot; audioInputDeviceName=&quot;&quot; audioDeviceRate=&quot;48000.0&quot; audioDeviceBufferSize=&quot;512&quot; audioDeviceOutChans=&quot;1111&quot;/&gt;"/>
</PROPERTIES>
SETTINGS

: >"$work/results"
run=1
total=0
for _ in $(seq "$runs"); do for _ in $conditions; do total=$((total + 1)); done; done
while [ "$run" -le "$total" ]; do
    # The conditions take turns: idle, import, ..., idle, import, ...
    set -- $conditions
    shift $(((run - 1) % $#))
    condition=$1
    # The program runs once per user: a run waits while another program of the user's is up.
    while another_instance_runs; do
        sleep 0.5
    done
    rm -f "$work/standin.log" "$work/probe.log" "$work/midi.log" "$work/stalls.log"
    "$probe_binary" "$probe_name" "$work/probe.log" &
    probe_pid=$!
    for _ in $(seq 100); do
        grep -q '^ready' "$work/probe.log" 2>/dev/null && break
        sleep 0.05
    done
    grep -q "^ready $probe_name\$" "$work/probe.log" || fail "the JACK probe did not start"

    if ! start_app; then
        stop_run
        echo "run $run: another program started first; again"
        continue
    fi
    await_idle 500
    rss_idle=$(rss_kb)

    # The show is selected in the Show Library: its tab, then the show in the tree.
    click_at "${KE_SHOWS_TAB_X:-139}" "${KE_SHOWS_TAB_Y:-109}"
    sleep 0.5
    click_at "${KE_SHOW_X:-70}" "${KE_SHOW_Y:-168}"
    selected=$(now_ms)
    for _ in $(seq 1200); do
        [ "$(open_media_files)" -ge "$show_files" ] && break
        sleep 0.05
    done
    opened=$(open_media_files)
    [ "$opened" -ge "$show_files" ] || fail "the set player opened $opened of the show's $show_files files"
    files_open=$(now_ms)
    # The set player's tip comes with the show.
    answer_boxes
    await_quiet
    rss_loaded=$(rss_kb)
    if [ -n "${KE_SCREENSHOT_DIR:-}" ]; then
        import -window "$main_window" "$KE_SCREENSHOT_DIR/show-loaded.png"
    fi

    # SPACE plays the loaded song, the first one, to its end, and the next one follows it.
    timeout 5 xdotool windowfocus --sync "$main_window" 2>/dev/null || true
    songs_from=$(monotonic_ms)
    xdotool key space
    start_condition "$condition"
    sleep "$(echo "$song_length + 4 * $joints + 3" | bc)"
    songs_until=$(monotonic_ms)
    stop_condition
    [ -n "${KE_SCREENSHOT_DIR:-}" ] && import -window "$main_window" "$KE_SCREENSHOT_DIR/show-played-$condition.png"

    load="$(cut -d' ' -f1-3 /proc/loadavg)"
    beep_onsets >"$work/all-onsets"
    head -n "$cues" "$work/all-onsets" >"$work/onsets"
    tail -n +"$((cues + 1))" "$work/all-onsets" >"$work/joint-onsets"
    if lateness >"$work/lateness" 2>"$work/lateness.err"; then :; else
        : >"$work/lateness"
        echo "run $run ($condition): $(cat "$work/lateness.err")"
    fi
    chunk_lateness >"$work/chunk-lateness"
    read -r missing doubled < <(missing_and_doubled)
    gap=$(next_song_gap)
    joint_lateness >"$work/joints"
    awk -v c="$condition" '{ print c, "joint-" $1, $2; print c, "joint-chunk", $3; print c, "joint-gap", $4 }' "$work/joints" >>"$work/results"
    sed "s/^/$condition cue /" "$work/lateness" >>"$work/results"
    sed "s/^/$condition chunk /" "$work/chunk-lateness" >>"$work/results"
    echo "$condition gap $gap" >>"$work/results"
    echo "$condition missing $missing" >>"$work/results"
    echo "$condition doubled $doubled" >>"$work/results"
    printf 'run %d, %s (load average %s): memory at idle %6d kB, with the show loaded %6d kB (all its files open %d ms after the click)\n' \
        "$run" "$condition" "$load" "$rss_idle" "$rss_loaded" $((files_open - selected))
    printf '       cue lateness %s; %s missing, %s doubled; chunk lateness %s; next song after %s ms\n' \
        "$(summary <"$work/lateness")" "$missing" "$doubled" "$(summary <"$work/chunk-lateness")" "$gap"
    printf '       joints (light/chunk/gap): %s\n' "$(awk '{ printf "%s%s %s/%s/%s", sep, $1, $2, $3, $4; sep = ", " }' "$work/joints")"

    kill -INT "$app_pid"
    wait "$app_pid" || true
    app_pid=""
    # Read once the program has ended: a stall is written when it ends.
    stalls_between "$songs_from" "$songs_until" >"$work/stalls"
    sed "s/^/$condition stall /" "$work/stalls" >>"$work/results"
    printf '       message-thread stalls during the songs: %s\n' "$(stall_summary <"$work/stalls")"
    stop_run
    run=$((run + 1))
done

echo
echo "all runs, per condition (onsets known to about 10 ms; a gap of 'none': the next song was not heard):"
printf '%-8s | %-44s | %-7s | %-7s | %-44s | %-22s | %s\n' condition "cue lateness: count, median, p99, max" missing doubled "MIDI chunk lateness" "next song after (ms)" "message-thread stalls"
for condition in $conditions; do
    cue=$(awk -v c="$condition" '$1 == c && $2 == "cue" { print $3 }' "$work/results" | summary)
    chunk=$(awk -v c="$condition" '$1 == c && $2 == "chunk" { print $3 }' "$work/results" | summary)
    missing=$(awk -v c="$condition" '$1 == c && $2 == "missing" { s += $3 } END { print s + 0 }' "$work/results")
    doubled=$(awk -v c="$condition" '$1 == c && $2 == "doubled" { s += $3 } END { print s + 0 }' "$work/results")
    gaps=$(awk -v c="$condition" '$1 == c && $2 == "gap" { printf "%s%s", sep, $3; sep = ", " }' "$work/results")
    stalls=$(awk -v c="$condition" '$1 == c && $2 == "stall" { print $3 }' "$work/results" | stall_summary)
    printf '%-8s | %-44s | %-7s | %-7s | %-44s | %-22s | %s\n' "$condition" "$cue" "$missing" "$doubled" "$chunk" "$gaps" "$stalls"
done

echo
echo "at the joints, per condition (lateness against the next song's beep; 'none': it never came):"
printf '%-8s | %-44s | %-44s | %-44s | %-26s | %s\n' condition "light, same show" "light, another show" "MIDI chunk" "never came (light, chunk)" "gaps before the songs (ms)"
for condition in $conditions; do
    same=$(awk -v c="$condition" '$1 == c && $2 == "joint-same" && $3 != "none" { print $3 }' "$work/results" | summary)
    other=$(awk -v c="$condition" '$1 == c && $2 == "joint-switch" && $3 != "none" { print $3 }' "$work/results" | summary)
    chunk=$(awk -v c="$condition" '$1 == c && $2 == "joint-chunk" && $3 != "none" { print $3 }' "$work/results" | summary)
    never=$(awk -v c="$condition" '$1 == c && $3 == "none" { if ($2 == "joint-chunk") ++m; else if ($2 == "joint-same" || $2 == "joint-switch") ++l } END { printf "%d, %d", l, m }' "$work/results")
    gaps=$(awk -v c="$condition" '$1 == c && $2 == "joint-gap" { printf "%s%s", sep, $3; sep = ", " }' "$work/results")
    printf '%-8s | %-44s | %-44s | %-44s | %-26s | %s\n' "$condition" "$same" "$other" "$chunk" "$never" "$gaps"
done
