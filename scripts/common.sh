# Shared by run.sh and test.sh: install what is missing, build, and start the virtual
# display and audio device a machine without them needs. Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# KE_SANITIZE=address (AddressSanitizer and UndefinedBehaviorSanitizer) or KE_SANITIZE=thread
# (ThreadSanitizer) builds into a folder of its own, so the everyday build stays as it is.
case "${KE_SANITIZE:-}" in
    "") build_dir=${KE_BUILD_DIR:-"$repo_root/build"} ;;
    address) build_dir=${KE_BUILD_DIR:-"$repo_root/build-asan"} ;;
    thread) build_dir=${KE_BUILD_DIR:-"$repo_root/build-tsan"} ;;
    *)
        echo "KE_SANITIZE is address or thread, not '$KE_SANITIZE'." >&2
        return 1
        ;;
esac

# Debian packages that building and running the program need (./run.sh).
ke_packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source fst-dev libjack-jackd2-dev libsqlite3-dev libminizip-dev libzip-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libfreetype-dev
    libfontconfig-dev libasound2-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    xvfb x11-utils jackd2 fonts-liberation
    ola libola-dev
)
# And what building the Debian package needs (scripts/package.sh).
ke_package_tools=(dpkg-dev file)
# And what the tests and benchmarks need besides (./test.sh).
ke_test_packages=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xdotool imagemagick sqlite3 desktop-file-utils
    "${ke_package_tools[@]}"
)

started_pids=()
# Folders made for the processes started, removed once they have ended.
started_folders=()
private_runtime=""

ke_stop_started() {
    local pid
    for pid in "${started_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    started_pids=()
    [ ${#started_folders[@]} -eq 0 ] || rm -rf "${started_folders[@]}"
    started_folders=()
    if [ -n "$private_runtime" ]; then
        rm -rf "$private_runtime"
        private_runtime=""
    fi
}

# The programs a test run starts take their single-instance lock and the signal of a second
# start in the runtime folder, one per user: a folder of the run's own keeps them to the run, so
# that they neither block nor are blocked by the user's own program or another clone's run.
ke_private_runtime() {
    private_runtime=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-run-XXXXXX")
    export XDG_RUNTIME_DIR=$private_runtime
}

# Installs what is missing of ke_packages and the further packages given.
ke_install_missing() {
    local missing=() pkg
    for pkg in "${ke_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:"
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
        return 1
    fi

    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Builds the given targets, or everything when none is given.
ke_build() {
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKE_SANITIZE="${KE_SANITIZE:-}" >/dev/null
    local targets=() target
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake --build "$build_dir" --parallel "${KE_JOBS:-$(nproc)}" "${targets[@]}"
}

# Under KE_SANITIZE, what the sanitizers report and how: a report of UndefinedBehaviorSanitizer
# ends the process as AddressSanitizer's and ThreadSanitizer's do (the latter at exit), so a
# test with one fails; the framework's and system libraries' own reports are suppressed by the
# files in scripts/sanitizers, each entry saying why.
ke_sanitizer_options() {
    local supp="$repo_root/scripts/sanitizers"
    case "${KE_SANITIZE:-}" in
        address)
            export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
            export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
            export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1:print_suppressions=0"
            ;;
        thread)
            export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:print_suppressions=0"
            ;;
    esac
}

# Registers the bundled stand-in lighting controller (built into bin/lighting) in the registry
# stand-in, which lies in lib/kestrune-setlist as in an installed tree. The folders are relative
# to that file, so a copy of the build's bin and lib keeps working.
ke_register_standin() {
    mkdir -p "$build_dir/lib/kestrune-setlist"
    cat >"$build_dir/lib/kestrune-setlist/registry.conf" <<'EOF'
# Machine-wide values: the install folders of the lighting software.
HKEY_LOCAL_MACHINE\SOFTWARE\quarnet\Kestrune Active\InstallDir=../../bin/lighting/Kestrune Active
HKEY_LOCAL_MACHINE\SOFTWARE\Tolvek\LUXAN\InstallDir=../../bin/lighting/LUXAN
EOF
}

# The display and the audio server run in sessions of their own: a Ctrl-C in the terminal
# reaches only the script, which stops them after the program has shut down. Each server is
# given up to a minute to come up, which a loaded machine may need.

# Starts Xvfb on a free display number and exports DISPLAY. The server picks the number itself
# and says which (-displayfd): two scripts starting at once could otherwise both take a number
# that looked free, and the one whose server lost would drive the other's display. Without
# -noreset the server forgets its atoms whenever its last client leaves, between two starts of
# the program.
ke_start_xvfb() {
    local number_file tries n
    number_file=$(mktemp)
    setsid Xvfb -displayfd 3 -screen 0 "${KE_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
    local pid=$!
    for tries in $(seq 600); do
        n=$(tr -dc '0-9' <"$number_file")
        if [ -n "$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1; then
            rm -f "$number_file"
            started_pids+=("$pid")
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    kill "$pid" 2>/dev/null || true
    echo "Could not start a virtual display (Xvfb)." >&2
    return 1
}

# JACK lists its servers in a registry in /dev/shm with room for eight, and a server that was
# killed keeps its place there for good: after a few killed runs no server starts on the
# machine ("Too many servers already active"). As root, the calling script runs again in a
# mount namespace of its own with an empty /dev/shm, so that its JACK never meets what other
# runs left there. Called first thing, with the script's arguments.
ke_private_shm() {
    [ "$(id -u)" -eq 0 ] && [ -z "${KE_PRIVATE_SHM:-}" ] || return 0
    unshare --mount --propagation private true 2>/dev/null || return 0
    export KE_PRIVATE_SHM=1
    exec unshare --mount --propagation private -- \
        bash -c 'mount -t tmpfs -o mode=1777 kestrune-shm /dev/shm || true; exec "$0" "$@"' "$0" "$@"
}

# Starts JACK's dummy backend, a real, paced audio device for a machine without a sound card,
# with four outputs: the backing track plays on 1-2 and its click track on 3-4.
ke_start_dummy_audio() {
    export JACK_NO_AUDIO_RESERVATION=1
    export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-kestrune$$}
    # What the server says is kept only to tell why it did not start.
    local log
    log=$(mktemp)
    setsid jackd --no-realtime -d dummy -r 48000 -p 512 -P 4 >"$log" 2>&1 &
    local pid=$! tries
    for tries in $(seq 600); do
        if jack_lsp >/dev/null 2>&1; then
            started_pids+=("$pid")
            rm -f "$log"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    echo "Could not start JACK's dummy audio backend:" >&2
    tail -n 5 "$log" >&2
    rm -f "$log"
    return 1
}

# OLA's daemon, olad, carries the lighting controller's DMX. It refuses to run as root, so root
# runs it as the package's own user. Starts one on RPC port $1 with its configuration in folder
# $2 (further arguments go to olad), in a session of its own, and waits until it takes
# connections; sets olad_pid. Fails when it ends first (another daemon has the port).
# ke_stop_started stops it.
ke_start_olad() {
    local port=$1 config=$2 tries
    shift 2
    local run=(olad)
    if [ "$(id -u)" -eq 0 ]; then
        chown -R olad "$config"
        run=(setpriv --reuid=olad --regid=nogroup --clear-groups olad)
    fi
    setsid "${run[@]}" --config-dir "$config" --rpc-port "$port" "$@" >/dev/null 2>&1 &
    olad_pid=$!
    for tries in $(seq 600); do
        if ke_olad_answers "$port"; then
            started_pids+=("$olad_pid")
            return 0
        fi
        kill -0 "$olad_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    kill "$olad_pid" 2>/dev/null || true
    return 1
}

ke_olad_answers() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

ke_has_sound_card() {
    compgen -G "/dev/snd/pcmC*" >/dev/null
}
