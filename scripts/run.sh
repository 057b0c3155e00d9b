#!/usr/bin/env bash
# Builds the suite (release) and runs its main job on the embedded
# demonstration: a fresh Communications Manager home folder made from demo/
# (a locbook.ini with the "VexilSimulator" profile and job 1, whose message
# files show several display modes, colours, a string file, the time and a
# picture), the Communications Manager started with it and given the job,
# and the sign simulator showing it.
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY) both windows stay open when
# the script ends. Without one, both programs run on Qt's offscreen
# platform, are stopped again, and vexilsim-render writes a PNG and an
# animated GIF of what the simulator shows; the script prints where.
#
# Usage: scripts/run.sh            (everything lands in build/demo/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/scripts/deps.sh" run

build=$root/build/release
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$root/build"
echo "== building (release) in build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
bin=$build/bin

# A fresh home folder from the template; the job's files are used up by the run.
out=$root/build/demo
home=$out/home
rm -rf "$out"
mkdir -p "$out"
cp -R "$root/demo" "$home"
job=1
submission=("$job" '"Demonstration"' '"VexilSimulator"' '""' 0 0 24 0)
# The simulator's own settings for the demonstration: a three-colour 160 x 16
# display from the starter catalogue, on which the job's top and bottom
# messages divide the sign into two halves of one line each. The simulator
# adds the rest of its catalogue on start.
export VEXILSIM_INI=$out/vexilsim.ini
display="Vexil Tri 160x16,160,16,3,3FFF,3FF,77"
printf '[Settings]\r\ncmdInfo=%s\r\n' "$display" >"$VEXILSIM_INI"

# What the Communications Manager hands the simulator: the first "*.ezt" of
# the job, then every "*.ezg", in name order, as one payload.
payload=$out/payload.txt
(
  export LC_ALL=C
  cd "$root/demo/$job"
  first=$(ls -1 -- *.ezt 2>/dev/null | sort | head -n 1)
  [ -n "$first" ] && cat -- "$first"
  for f in $(ls -1 -- *.ezg 2>/dev/null | sort); do cat -- "$f"; done
) >"$payload"

# The demonstration's device map: COM3 is the pseudo-terminal of the
# simulator on the wire (below). Set before any Communications Manager
# starts, as the one with a window takes the wire jobs over from the
# window-less ones.
export VEXIL_PORTS=$out/ports.ini
printf '[Ports]\nCOM3=%s\n' "$out/sign-line" >"$VEXIL_PORTS"

wait_for() { # wait_for SECONDS COMMAND...: true once COMMAND succeeds
  local limit=$(($1 * 10)) i=0
  shift
  until "$@"; do
    i=$((i + 1))
    [ "$i" -ge "$limit" ] && return 1
    sleep 0.1
  done
}
job_done() { [ ! -d "$home/$job" ]; }

# The same job over a real link: a window-less simulator answers as a sign
# on a loopback TCP/IP port and on a pseudo-terminal that the demonstration's
# device map names COM3; the Communications Manager sends job 2 to the
# "VexilNet" site and job 3 to the "VexilSerial" site, with its full run
# (clear errors, blocks, error check, clock). The log shows them delivered
# and build/demo/wire.png what the sign shows.
wire_pid=
stop_wire_sign() {
  if [ -n "$wire_pid" ] && kill -0 "$wire_pid" 2>/dev/null; then
    kill -TERM "$wire_pid" 2>/dev/null || true
    wait "$wire_pid" 2>/dev/null || true
  fi
  wire_pid=
}
wire_demo() {
  echo "== the simulator as a sign on the wire: TCP/IP and a pseudo-terminal"
  local sim_log=$out/wire-sign.log line=$out/sign-line port
  rm -f "$out/wire.png"
  "$bin/vexilsim" --headless -class VexilWireSign --listen 127.0.0.1:0 --pty "$line" \
    --png "$out/wire.png" --dots "$out/wire.dots" >"$sim_log" 2>&1 &
  wire_pid=$!
  if ! wait_for 15 grep -q "running without a window" "$sim_log"; then
    echo "error: the simulator on the wire did not start (see build/demo/wire-sign.log)" >&2
    return 1
  fi
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$sim_log" | head -n 1)
  sed -i "s/^IPPort=0\r\{0,1\}\$/IPPort=$port/" "$home/locbook.ini"
  local wire_job site
  for wire_job in 2 3; do
    site=VexilNet
    [ "$wire_job" = 3 ] && site=VexilSerial
    cp -R "$root/demo/1" "$home/$wire_job"
    timeout 120 "$bin/txhub" --headless --home "$home" --exit-when-idle -- \
      "$wire_job" '"Demonstration"' "\"$site\"" '"127.0.0.1"' 1 0 24 0 >>"$out/txhub-wire.log" 2>&1 || true
    if ! wait_for 60 test ! -d "$home/$wire_job"; then
      echo "error: job $wire_job to the $site site did not go through (see build/demo/txhub-wire.log)" >&2
      return 1
    fi
  done
  kill -USR1 "$wire_pid"
  wait_for 10 test -f "$out/wire.png" || true
  stop_wire_sign
  echo "The log of the two jobs (build/demo/home/*.log):"
  grep -h -a -E "^(Site|[a-z]+\.ez[a-z])" "$home"/*.log | tr -d '\r' | sed 's/^/  /'
  echo "Picture of the sign on the wire: $out/wire.png"
}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Message ports of their own for the two demonstration windows, so a
  # Communications Manager the user already runs neither takes the job into
  # its own home folder nor is disturbed. The folder lives as long as the
  # windows (a short path: socket names are limited to 107 bytes).
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vexil-demo.XXXXXX")
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  echo "== starting the Communications Manager with home folder build/demo/home and job $job"
  # It starts the simulator ("vexilsim -class NFWVexilSimWnd") and hands it the job.
  "$bin/txhub" --home "$home" -- "${submission[@]}" >"$out/txhub.log" 2>&1 &
  txhub_pid=$!
  disown "$txhub_pid" 2>/dev/null || true
  if ! wait_for 30 job_done; then
    echo "error: the Communications Manager did not take the job within 30 s (see build/demo/txhub.log)" >&2
    exit 1
  fi
  echo "The sign simulator shows the demonstration job (it replays it without end)."
  wire_demo || { stop_wire_sign; exit 1; }
  echo "Both windows stay open: close them when done. Home folder: $home"
  exit 0
fi

echo "== no display: running the Communications Manager and the simulator on the offscreen platform"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$out/config
# Message ports of their own, so a copy running elsewhere for this user is not disturbed.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vexil-demo.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
sim_pid=
cleanup() {
  stop_wire_sign
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

# The simulator runs first, so this script can stop it again by its pid;
# the Communications Manager finds it by its window class.
"$bin/vexilsim" -class NFWVexilSimWnd >"$out/vexilsim.log" 2>&1 &
sim_pid=$!
if ! wait_for 15 test -S "$runtime/vexil/NFWVexilSimWnd"; then
  echo "error: the simulator did not start (see build/demo/vexilsim.log)" >&2
  exit 1
fi
echo "== submitting job $job to the Communications Manager (home folder build/demo/home)"
status=0
timeout 120 "$bin/txhub" --home "$home" --exit-when-idle -- "${submission[@]}" >"$out/txhub.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! job_done; then
  echo "error: the Communications Manager did not hand the job over (status $status, see build/demo/txhub.log)" >&2
  exit 1
fi
echo "The Communications Manager handed the job to the simulator."
kill -TERM "$sim_pid"
wait "$sim_pid" || true
sim_pid=

# What the simulator shows, through the same renderer without a window: the
# first page held (frame 150) and one whole pass of the job (about 31 s).
echo "== writing what the simulator shows"
"$bin/vexilsim-render" --display "$display" --frames 150 --png "$out/demo.png" "$payload"
"$bin/vexilsim-render" --display "$display" --frames 3150 --gif "$out/demo.gif" "$payload"
echo "Picture of the sign:   $out/demo.png"
echo "Animation of the job:  $out/demo.gif"
wire_demo
