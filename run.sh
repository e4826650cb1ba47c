#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrune Setlist.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
trap ke_stop_started EXIT

ke_install_missing
ke_build
ke_register_standin

if [ -z "${DISPLAY:-}" ]; then
    ke_start_xvfb
    echo "No display found: Kestrune Setlist runs on the virtual display $DISPLAY."
fi

if ! ke_has_sound_card; then
    ke_start_dummy_audio
    echo "No sound card found: audio goes to JACK's dummy device."
fi

"$build_dir/bin/KestruneSetlist"
