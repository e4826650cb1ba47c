# Sourced after scripts/common.sh by the scripts that start OLA's daemon for tests: a daemon of
# their own, with a configuration folder of its own in which every plug-in is off (no device or
# network port of the machine is touched, nothing of a user's own daemon is taken), without its
# web server, on a port of its own; and the probe that reads a universe of it.
olad_test_plugins=(artnet dummy e131 espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc
    pathport renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial)

# Starts it on port $1, or without one on the first port that is free from a number of this
# process's own; sets ola_port, olad_pid and olad_config. Its configuration folder (olad_config)
# is made for it alone, as two runs may try the same port at once, and goes when
# ke_stop_started stops it.
start_test_olad() {
    local first=${1:-$((20000 + $$ % 20000))} count=1 port config plugin
    [ -n "${1:-}" ] || count=50
    for port in $(seq "$first" $((first + count - 1))); do
        ke_olad_answers "$port" && continue
        config=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-olad-$port.XXXXXX")
        for plugin in "${olad_test_plugins[@]}"; do
            echo "enabled = false" >"$config/ola-$plugin.conf"
        done
        if ke_start_olad "$port" "$config" --no-http --no-register-with-dns-sd --log-level 1; then
            ola_port=$port
            olad_config=$config
            started_folders+=("$config")
            return 0
        fi
        rm -rf "$config"
    done
    echo "Could not start OLA's daemon (olad)." >&2
    return 1
}

# Starts the DMX probe ($1, ke_dmx_probe) on universe $3 of the daemon at port $2, logging to
# $4, and waits until it is registered (up to a minute, for a loaded machine); sets
# dmx_probe_pid.
start_dmx_probe() {
    "$1" "$2" "$3" "$4" &
    dmx_probe_pid=$!
    for _ in $(seq 1200); do
        grep -q '^ready' "$4" 2>/dev/null && return 0
        kill -0 "$dmx_probe_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "The DMX probe did not start." >&2
    return 1
}
