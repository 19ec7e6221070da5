#!/usr/bin/env bash
# The window program without a display: a message and exit status 1, never the toolkit's abort.
#
#   no_display.sh CORVANE
set -uo pipefail
corvane=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect STATUS TEXT ENV...: runs corvane with only the given display variables.
expect() {
    local want_status=$1 want_text=$2
    shift 2
    local status
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" XDG_CONFIG_HOME="$work" \
        timeout 30 "$corvane" "$work" >"$work/out" 2>"$work/err"
    status=$?
    if [[ $status != "$want_status" ]] || ! grep -q -- "$want_text" "$work/err"; then
        echo "FAILED: [$*] want $want_status and '$want_text', got $status:"
        cat "$work/err"
        failures=$((failures + 1))
    fi
}

# No display at all.
expect 1 "corvane: no display"
# A display named that cannot be opened.
expect 1 "corvane: cannot open the display" DISPLAY=:65000
# --help and --version need none.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$corvane" --version >/dev/null ||
    { echo "FAILED: --version without a display"; failures=$((failures + 1)); }

if ((failures > 0)); then
    exit 1
fi
echo "all no-display cases passed"
