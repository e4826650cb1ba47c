#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests on a virtual display,
# end-to-end audio tests on JACK's dummy device, the lighting controller's DMX on an OLA daemon
# of their own). Arguments go to ctest: `./test.sh -R SetPlayer` runs the tests whose names
# match, `./test.sh -R '^SongEditorWindow\.DoneLeavesEditing$'` one test.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
source "$(dirname "$0")/tests/app/olad.sh"
ke_private_shm "$@"
trap ke_stop_started EXIT
ke_private_runtime

ke_install_missing "${ke_test_packages[@]}"
ke_build
ke_register_standin
ke_sanitizer_options

ke_start_xvfb
ke_start_dummy_audio
export KE_JACK_RUNNING=1
# The lighting controller's DMX goes to a daemon of the tests' own.
start_test_olad
export KE_OLA_PORT=$ola_port

cd "$build_dir"
# Each test runs once, and a test that fails fails the run.
ctest --output-on-failure -j "${KE_JOBS:-$(nproc)}" --timeout 600 "$@"
