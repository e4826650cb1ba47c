#!/usr/bin/env bash
# Start-up of the real program over a large library, timed from the launch to
#   shown: its main window is on the screen;
#   idle:  its start-up work is over (the process has used no CPU for 200 ms; the track tree
#          is filled by then),
# with its memory (resident set) at idle. Run by hand, never by the test command:
#   bench/app/startup.sh [TRACKS] [RUNS]      (defaults: 5000 tracks, 5 runs)
# Uses the built program in build/bin (./test.sh or ke_build builds it). Starts its own
# virtual display and JACK's dummy device unless DISPLAY and JACK_DEFAULT_SERVER are set.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/../../tests/app/program.sh"
trap 'ke_stop_started; [ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null; rm -rf "$work"' EXIT

tracks=${1:-5000}
runs=${2:-5}
[ -x "$build_dir/bin/KestruneSetlist" ] || { echo "build the program first (ke_build KestruneSetlist)"; exit 1; }
[ -f "$build_dir/lib/kestrune-setlist/registry.conf" ] || ke_register_standin
[ -n "${DISPLAY:-}" ] || ke_start_xvfb
[ -n "${JACK_DEFAULT_SERVER:-}" ] || ke_start_dummy_audio

work=$(mktemp -d)
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$work/bin"
cp -r "$build_dir/bin/." "$work/bin/"
cp -r "$build_dir/lib" "$work/"
rm -f "$work/bin"/Kestrune.db*
mkdir -p "$XDG_DATA_HOME/Kestrune"
cp "$work/lib/kestrune-setlist/Kestrune.db" "$XDG_DATA_HOME/Kestrune/"
app="$work/bin/KestruneSetlist"
title="Kestrune Setlist V1.9.5"

# Tracks over 40 folders, every tenth the click track of the one before, as in a real library.
sqlite3 "$XDG_DATA_HOME/Kestrune/Kestrune.db" <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $tracks)
INSERT INTO AudioFiles(Name, Path, LengthSecs, MainAudioFileID)
SELECT 'Track ' || i, 'Folder ' || (i % 40) || '/track' || i || '.wav', 120 + i % 200,
       CASE WHEN i % 10 = 0 THEN i - 1 ELSE 0 END FROM n;
COMMIT;
SQL
echo "library: $(sqlite3 "$XDG_DATA_HOME/Kestrune/Kestrune.db" 'SELECT COUNT(*) FROM AudioFiles') tracks"

# The program runs once per user: a run waits while another program of the user's is up.
for run in $(seq "$runs"); do
    while another_instance_runs; do
        sleep 0.5
    done
    start=$(now_ms)
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    shown=""
    for _ in $(seq 3000); do
        if xdotool search --onlyvisible --pid "$app_pid" --name "^$title\$" >/dev/null 2>&1; then
            shown=$(now_ms)
            break
        fi
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.005
    done
    if [ -z "$shown" ]; then
        kill -0 "$app_pid" 2>/dev/null || { echo "run $run: another program started first; again"; continue; }
        tail "$work/app.log"
        echo "no main window"
        exit 1
    fi
    # Idle: CPU time unchanged over 200 ms; the time taken is when the quiet began.
    last=$(cpu_ticks "$app_pid")
    quiet_since=$(now_ms)
    while :; do
        sleep 0.05
        ticks=$(cpu_ticks "$app_pid")
        if [ "$ticks" != "$last" ]; then
            last=$ticks
            quiet_since=$(now_ms)
        elif [ $(($(now_ms) - quiet_since)) -ge 200 ]; then
            break
        fi
    done
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
    printf 'run %d: shown %5d ms, idle %5d ms, memory at idle %6d kB\n' "$run" $((shown - start)) \
        $((quiet_since - start)) "$rss"
    if [ -n "${KE_SCREENSHOT_DIR:-}" ] && [ ! -f "$KE_SCREENSHOT_DIR/startup-$tracks.png" ]; then
        import -window root "$KE_SCREENSHOT_DIR/startup-$tracks.png"
    fi
    kill -INT "$app_pid"
    wait "$app_pid" || true
    app_pid=""
done
