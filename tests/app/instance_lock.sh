# Sourced by the scripts that start the real program. The program runs once per user: its lock
# lies in the user's runtime folder ($XDG_RUNTIME_DIR when it is the user's own private folder,
# otherwise /tmp/kestrune-setlist-UID). This tells whether a program holds it right now.
instance_lock() {
    local runtime=${XDG_RUNTIME_DIR:-}
    if [ -z "$runtime" ] || [ -L "$runtime" ] || [ ! -d "$runtime" ] || [ ! -O "$runtime" ] ||
        [ -n "$(find "$runtime" -maxdepth 0 -perm /022)" ]; then
        runtime="/tmp/kestrune-setlist-$(id -u)"
    fi
    echo "$runtime/kestrune-setlist.lock"
}
another_instance_runs() {
    python3 - "$(instance_lock)" <<'PY'
import fcntl, os, sys
try:
    fd = os.open(sys.argv[1], os.O_RDWR)
except OSError:
    sys.exit(1)
try:
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
except OSError:
    sys.exit(0)
sys.exit(1)
PY
}
