#!/usr/bin/env bash
# Light against sound at the fixtures: bench/app/show.sh's show (the cue song, silent but for a
# short beep at each of its 60 cues) played by the real program, with the bundled lighting
# controller sending its light to OLA's daemon and a probe client registered to the universe
# standing in for the fixtures. A cue's lateness is the arrival of the first DMX frame that
# carries its level minus the onset of its beep at the sound card's probe, both on the monotonic
# clock (the beeps known to about 10 ms, as show.sh says). show.sh's own figure (the controller
# called, against the beep) is printed beside it.
#
# The controller here has a rig of the benchmark's own, so that every cue changes the universe:
# each bank on a channel of its own, each preset a level of its own. show.sh runs unchanged, on a
# copy of the build whose JACK probe also keeps its levels for this script.
# Run by hand, never by the test command:
#   bench/app/lights.sh [RUNS] [SONGS]      (defaults: 3 runs, 2 songs in the show)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/common.sh"
source "$here/../../tests/app/olad.sh"
work=$(mktemp -d)
dmx_probe_pid=""
trap '[ -n "$dmx_probe_pid" ] && kill -TERM "$dmx_probe_pid" 2>/dev/null; ke_stop_started; rm -rf "$work"' EXIT

runs=${1:-3}
songs=${2:-2}
[ -x "$build_dir/bin/KestruneSetlist" ] && [ -x "$build_dir/tests/ke_jack_probe" ] && [ -x "$build_dir/tests/ke_dmx_probe" ] ||
    { echo "build the program and the probes first (ke_build KestruneSetlist ke_jack_probe ke_dmx_probe)"; exit 1; }

# show.sh's cues cycle through these ten presets; bank -> channel, preset -> level.
rig="Front Wash:1:Warm=10,Cold=20,Red=30,Blue=40
Back Light:2:White=50,Amber=60,Strobe=70
Movers:3:Sweep=80,Circle=90,Ballyhoo=100"
presets="Front Wash/Warm,Front Wash/Cold,Front Wash/Red,Front Wash/Blue,Back Light/White,Back Light/Amber,Back Light/Strobe,Movers/Sweep,Movers/Circle,Movers/Ballyhoo"

# The copy of the build show.sh runs on.
mkdir -p "$work/build/tests"
cp -r "$build_dir/bin" "$work/build/bin"
mkdir -p "$work/build/lib"
cp -r "$build_dir/lib/kestrune-setlist" "$work/build/lib/"
[ -f "$work/build/lib/kestrune-setlist/registry.conf" ] || { build_dir="$work/build" ke_register_standin; }
{
    echo "show=Club Night"
    echo "$rig" | while IFS=: read -r bank channel levels; do
        echo "bank=$bank: Off, $(echo "$levels" | sed 's/=[0-9]*//g; s/,/, /g')"
        echo "$levels" | tr ',' '\n' | while IFS== read -r preset level; do
            echo "preset=$bank/$preset: $channel=$level"
        done
    done
} >"$work/build/bin/lighting/Kestrune Active/VST32/Kestrune Active.standin"
cat >"$work/build/tests/ke_jack_probe" <<PROBE
#!/usr/bin/env bash
# The JACK probe, its log appended to the benchmark's when it ends.
"$build_dir/tests/ke_jack_probe" "\$1" "\$2" &
pid=\$!
trap 'kill -TERM \$pid' TERM INT
wait \$pid || wait \$pid || true
cat "\$2" >>"$work/probe-all.log"
PROBE
chmod +x "$work/build/tests/ke_jack_probe"

start_test_olad || exit 1
start_dmx_probe "$build_dir/tests/ke_dmx_probe" "$ola_port" 1 "$work/dmx.log" || exit 1

# One run a call: show.sh's display and audio server are its own each time.
# A run show.sh gives up (on a shared machine another program may hold the single instance)
# is left out, and the figures are of the runs it finished.
for run in $(seq "$runs"); do
    KE_BUILD_DIR="$work/build" KE_OLA_PORT=$ola_port "$here/show.sh" "$songs" 1 || echo "run $run: show.sh failed, left out"
done
[ -s "$work/probe-all.log" ] || { echo "no run finished"; exit 1; }

# Each beep's onset (output 1 loud after 200 ms without, as show.sh reads it), run by run, and
# the first frame after it (from 200 ms before: a cue may seem early) with its cue's level.
awk -v rig="$rig" -v presets="$presets" -v dmx="$work/dmx.log" '
    BEGIN {
        n = split(rig, banks, "\n")
        for (b = 1; b <= n; ++b) {
            split(banks[b], f, ":"); m = split(f[3], levels, ",")
            for (l = 1; l <= m; ++l) { split(levels[l], pl, "="); channel[f[1] "/" pl[1]] = f[2]; level[f[1] "/" pl[1]] = pl[2] }
        }
        cycle = split(presets, order, ",")
        for (i = 1; i <= cycle; ++i) cue[i - 1] = order[i]
        while ((getline line < dmx) > 0) { split(line, f, " "); if (f[1] == "frame") { t[++frames] = f[2]; for (k = 1; k <= 3; ++k) lv[frames, k] = f[2 + k] } }
    }
    $1 == "ready" { run++; k = 0; last = -1000; next }
    $1 == "level" && $3 >= 0.1 {
        if ($2 - last > 200) {
            want = cue[k % cycle]; ch = channel[want]; l = level[want]; k++
            lit = ""
            for (i = 1; i <= frames; ++i) if (t[i] >= $2 - 200 && lv[i, ch] == l) { lit = t[i]; break }
            if (lit == "") { printf "run %d cue %d (%s): no frame with its level\n", run, k, want > "/dev/stderr"; exit 1 }
            printf "%.3f\n", lit - $2
        }
        last = $2
    }' "$work/probe-all.log" >"$work/lateness"

sort -g "$work/lateness" | awk '{ v[++n] = $1 } END {
    p = int(0.99 * n); if (p < 0.99 * n) ++p
    m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    printf "light at the fixtures after the beep heard: %d cues, median %.1f ms, p99 %.1f ms, max %.1f ms, min %.1f ms (goal: median <= 15, p99 <= 30)\n", n, m, v[p], v[n], v[1] }'
