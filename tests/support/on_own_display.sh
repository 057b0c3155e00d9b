#!/bin/bash
# on_own_display.sh [-s "SERVER ARGS"] COMMAND...: runs COMMAND on an X
# server of its own. Xvfb picks the free display number itself (-displayfd)
# and says it once it listens, so tests started at the same moment never race
# for one number, as `xvfb-run -a` does when two runs see the same lock free.
# -noreset keeps the server as it is when its last client leaves: a reset
# refuses the next program's connection for a moment, and a test that starts
# one program after another would meet it.
set -u
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then
    server_args=$2
    shift 2
fi
number_file=$(mktemp)
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp -noreset $server_args 3>"$number_file" 2>/dev/null &
server=$!
for _ in $(seq 300); do
    [ -s "$number_file" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "on_own_display: Xvfb did not start" >&2
        rm -f "$number_file"
        exit 1
    fi
    sleep 0.1
done
number=$(tr -dc 0-9 <"$number_file")
rm -f "$number_file"
if [ -z "$number" ]; then
    echo "on_own_display: Xvfb gave no display number" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
