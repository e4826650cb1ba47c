#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests on a virtual display,
# end-to-end audio tests on JACK's dummy device). Arguments go to ctest: `./test.sh -R SetPlayer`
# runs the tests whose names match, `./test.sh -R '^SongEditorWindow\.DoneLeavesEditing$'` one test.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
trap ke_stop_started EXIT

ke_install_missing
ke_build
ke_register_standin
ke_sanitizer_options

ke_start_xvfb
ke_start_dummy_audio
export KE_JACK_RUNNING=1

cd "$build_dir"
# Each test runs once, and a test that fails fails the run.
ctest --output-on-failure -j "${KE_JOBS:-$(nproc)}" --timeout 600 "$@"
