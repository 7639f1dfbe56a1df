#!/usr/bin/env bash
# The home screen in the real application under Xvfb with one simulated camera:
#  1. time from launch to the first camera picture on screen (the control socket's
#     `status` reports streaming=1 once the preview has shown its first frame);
#  2. the camera switched to 1920 x 1080 through the settings screen (keyboard only:
#     Tab to the settings button, Tab to the camera row, Down in its pop-up until the
#     1080p row, Enter, Escape back home), then the process's CPU share and resident
#     memory while the home screen previews it for SECONDS (default 30), from
#     /proc/PID/stat and /proc/PID/status.
#   bench/home_measure.sh [seconds]
# BUILD_DIR selects the build tree (default: build/). Other load on the machine shows in
# the figures: run it on an otherwise idle machine.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"
seconds="${1:-30}"

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

app="${build_dir}/vidora"
work="$(mktemp -d)"
trap 'kill "${pid:-0}" 2>/dev/null || true; cp "${work}/app.log" "${TMPDIR_KEEP:-/tmp}/vidora-home-measure.log" 2>/dev/null; rm -rf "${work}"' EXIT

# Video is drawn only through OpenGL (Mesa's llvmpipe under Xvfb), so no software
# scene graph here: what is measured includes drawing the picture on the CPU.
export QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND
export HOME="${work}" XDG_DATA_HOME="${work}/data" XDG_CONFIG_HOME="${work}/config" XDG_CACHE_HOME="${work}/cache"

# A private temporary directory: the control socket lives there, so another Vidora of
# this user (a test running beside) does not answer in this one's place.
export TMPDIR="${work}/tmp"
mkdir -p "${TMPDIR}"
socket="${TMPDIR}/vidora-virtual-cameras-$(id -u)"
status() {
  python3 - "$socket" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(1.0)
try:
    s.connect(sys.argv[1]); s.sendall(b"status\n"); print(s.recv(4096).decode().strip())
except OSError:
    print("")
PY
}

start_ns=$(date +%s%N)
"${app}" --virtual-cameras 1 >"${work}/app.log" 2>&1 &
pid=$!

first_ms=$(python3 "${source_dir}/bench/wait_for_streaming.py" "$socket" "$start_ns")
echo "launch to first camera picture: ${first_ms} ms"

win=$(xdotool search --pid "${pid}" --onlyvisible | head -1)
key() { xdotool key --window "${win}" "$@"; sleep 0.8; }
# Home: the settings button is the first stop of Tab.
key Tab; key Return; sleep 3
# Settings: Tab to the camera row (after the back button), open its pop-up; Tab goes on
# through the record row to the pop-up's rows: 1280x720 then 1920x1080.
key Tab Tab; key Return; sleep 1.5
key Tab Tab Tab; key Return; sleep 4
key Escape; sleep 4
if ! grep -q "opened .* in 1920x1080" "${work}/app.log"; then
  echo "the camera was not switched to 1920x1080; the log says:" >&2
  grep -E "switchResolution|\[Camera\] opened" "${work}/app.log" | tail -5 >&2
  exit 1
fi
grep -E "\[Camera\] opened" "${work}/app.log" | tail -1 | sed 's/.*\] \[Camera\]/camera:/'
echo "status: $(status)"
sleep 5

clk=$(getconf CLK_TCK)
read_ticks() { awk '{print $14 + $15}' "/proc/${pid}/stat"; }
t0=$(read_ticks); n0=$(date +%s%N)
rss_max=0; rss_sum=0; samples=0
for ((i = 0; i < seconds; i++)); do
  sleep 1
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/${pid}/status")
  rss_sum=$((rss_sum + rss)); samples=$((samples + 1))
  ((rss > rss_max)) && rss_max=${rss}
done
t1=$(read_ticks); n1=$(date +%s%N)
python3 - "$t0" "$t1" "$n0" "$n1" "$clk" "$rss_sum" "$samples" "$rss_max" <<'PY'
import sys
t0, t1, n0, n1, clk, rsum, n, rmax = map(int, sys.argv[1:])
wall = (n1 - n0) / 1e9
cpu = (t1 - t0) / clk
print(f"previewing {wall:.1f} s: CPU {100 * cpu / wall:.1f} % of one core, "
      f"resident memory mean {rsum / n / 1024:.1f} MiB, peak {rmax / 1024:.1f} MiB")
PY
echo "status: $(status)"
