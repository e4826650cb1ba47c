#!/usr/bin/env bash
# Builds the Debian package of the program, kestrune-setlist_<version>_<architecture>.deb, into
# the folder given (build/package when none is): `sudo apt install ./kestrune-setlist_*.deb`
# installs it with what it needs.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ke_install_missing "${ke_package_tools[@]}"
ke_build KestruneSetlist ke_standin_KestruneActive ke_standin_LUXAN ke_library_db
out=$(realpath -m "${1:-$build_dir/package}")
cpack --config "$build_dir/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
ls "$out"/kestrune-setlist_*.deb
