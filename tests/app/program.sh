# Sourced by the scripts that drive the real program (the tests here and bench/app): its windows,
# its boxes, its CPU time and its end. They expect $app_pid, and $title and $lighting_title (the
# main window's and the lighting controller's titles) where boxes are answered.
source "$(dirname "${BASH_SOURCE[0]}")/instance_lock.sh"

# The program's visible windows, one "id title" a line. xdotool can list a window that is being
# destroyed, or another program's, under the properties it read just before, so each window
# is looked at again.
app_windows() {
    local id pid name
    for id in $(xdotool search --onlyvisible --pid "$app_pid" --name "." 2>/dev/null || true); do
        pid=$(xdotool getwindowpid "$id" 2>/dev/null || true)
        name=$(xdotool getwindowname "$id" 2>/dev/null || true)
        if [ "$pid" = "$app_pid" ] && [ -n "$name" ]; then
            echo "$id $name"
        fi
    done
}

# The id of the program's window titled $1, if it shows one.
window_titled() {
    app_windows | awk -v want="$1" '{ id = $1; $1 = ""; sub(/^ /, ""); if ($0 == want) { print id; exit } }'
}

# Answers the boxes the program shows while it runs (tips) with Return, until none has come
# for a second. With a count, it first waits up to 30 s for that many: a loaded machine may
# take longer than that second to bring up a box that is sure to come.
answer_boxes() {
    local id name quiet=0 found answered=0 expected=${1:-0} _i
    for _i in $(seq 150); do
        found=0
        while read -r id name; do
            [ "$name" = "$title" ] || [ "$name" = "$lighting_title" ] && continue
            timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
            xdotool key Return
            found=1
            answered=$((answered + 1))
            sleep 0.3
        done < <(app_windows)
        if [ $found = 0 ]; then
            quiet=$((quiet + 1))
            [ $quiet -ge 5 ] && { [ $answered -ge "$expected" ] || [ "$_i" -ge 100 ]; } && return 0
        else
            quiet=0
        fi
        sleep 0.2
    done
}

# Ends the program by a quit request of the system (SIGINT) or, with "close", by the close
# button's request to its main window ($close_request sends it), and expects a clean exit.
stop_app() {
    if [ "${1:-}" = close ]; then
        "$close_request" "$main_window" || fail "could not send the close request"
    else
        kill -INT "$app_pid"
    fi
    # A loaded machine's program may take some seconds over its orderly end: it is given 30
    # and says how long it took.
    local started ended
    started=$(now_ms)
    for _ in $(seq 300); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within 30 s of a quit request"
    ended=$(now_ms)
    echo "the program ended $((ended - started)) ms after the quit request"
    wait "$app_pid" || fail "the program ended with an error after a quit request"
    app_pid=""
}

# CPU time a process has used, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

now_ms() {
    date +%s%3N
}

# Pressed as a hand presses, in window $1 at ($2, $3): the pointer comes from below the point and
# the button is held.
press_in() {
    xdotool mousemove --window "$1" "$2" "$(($3 + 40))"
    sleep 0.2
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
}
