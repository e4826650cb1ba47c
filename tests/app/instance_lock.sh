# Sourced by the scripts that start the real program. The program runs once per machine; this
# tells whether another copy (another test's) holds its lock right now.
instance_lock="/var/tmp/juceAppLock_Kestrune Setlist"
[ -d /var/tmp ] || instance_lock="/tmp/juceAppLock_Kestrune Setlist"
another_instance_runs() {
    python3 - "$instance_lock" <<'PY'
import fcntl, os, sys
try:
    fd = os.open(sys.argv[1], os.O_RDWR)
except OSError:
    sys.exit(1)
try:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
except OSError:
    sys.exit(0)
sys.exit(1)
PY
}
