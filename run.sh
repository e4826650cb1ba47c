#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrune Setlist.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
trap ke_stop_started EXIT

ke_install_missing
# The program, the bundled stand-in lighting controller and the empty library an installation
# supplies (which the first start copies into the data folder).
ke_build KestruneSetlist ke_standin_KestruneActive ke_standin_LUXAN ke_library_db
ke_register_standin

if [ -z "${DISPLAY:-}" ]; then
    ke_start_xvfb
    echo "No display found: Kestrune Setlist runs on the virtual display $DISPLAY."
fi

# The lighting controller's light goes out through OLA's daemon: one is started for the session
# when none is running, with OLA's web page (http://localhost:9090) to point its universes at
# the lights. Root runs it as the package's user with the package's configuration.
ola_port=${KE_OLA_PORT:-9010}
if ! ke_olad_answers "$ola_port"; then
    if [ "$(id -u)" -eq 0 ]; then
        ola_config=/etc/ola
    else
        ola_config="$HOME/.ola"
        mkdir -p "$ola_config"
    fi
    if ke_start_olad "$ola_port" "$ola_config" --no-register-with-dns-sd --log-level 1; then
        echo "OLA's daemon runs for this session: its web page is http://localhost:9090"
    else
        echo "Could not start OLA's daemon (olad): no light output."
    fi
fi

if ! ke_has_sound_card; then
    ke_start_dummy_audio
    echo "No sound card found: audio goes to JACK's dummy device."
fi

# The program runs in a session of its own, so that a Ctrl-C in the terminal reaches only this
# script. The script hands it on to the program alone, which shuts down in order (saving its
# window position) while the display and the audio server it needs are still there.
setsid "$build_dir/bin/KestruneSetlist" &
app_pid=$!
trap 'kill -INT "$app_pid" 2>/dev/null || true' INT TERM

code=""
while [ -z "$code" ]; do
    # wait returns early (above 128) when a signal arrives; the program is then still shutting down.
    if wait "$app_pid"; then
        code=0
    else
        code=$?
        kill -0 "$app_pid" 2>/dev/null && code=""
    fi
done
exit "$code"
