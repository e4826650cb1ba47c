#!/usr/bin/env bash
# Runs a test of the real program on a virtual display of its own. Such a test moves the pointer
# and presses keys as a user does; on the display the whole suite shares, those would reach the
# windows of the tests running beside it.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
trap ke_stop_started EXIT
ke_start_xvfb
"$@"
