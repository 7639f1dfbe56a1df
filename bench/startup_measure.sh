#!/usr/bin/env bash
# Launch to the first camera picture, measured from outside, under Xvfb with one
# simulated camera: from the process's start to the control socket's `status` reporting
# streaming=1 (the preview has shown a frame).
#   fresh: a new home every run (no caches of any kind: QML, fonts, GStreamer's registry)
#   warm:  one home, started once beforehand
# Prints each run, the medians, and the median of every "[Startup]" mark the application
# logs (milliseconds after the process began), which is where the time goes. Then the
# toolkit's floor: bench_window_floor, a bare Qt Quick window with a button and a video
# output, from process start to its first frame, fresh and warm the same way.
#   bench/startup_measure.sh [runs, default 5]
# BUILD_DIR selects the build tree (default: build/). Run it on an otherwise idle machine.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"
runs="${1:-5}"

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

app="${build_dir}/vidora"
cmake --build "${build_dir}" --target vidora bench_window_floor >/dev/null
top="$(mktemp -d)"
trap 'if [[ -n "${pid:-}" ]]; then kill "${pid}" 2>/dev/null || true; fi; rm -rf "${top}"' EXIT
export QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND

# One launch with its home in $1; prints the milliseconds to the first picture and
# leaves the output in $1/app.log.
launch() {
  local home="$1"
  mkdir -p "${home}/tmp"
  local socket="${home}/tmp/vidora-virtual-cameras-$(id -u)"
  local start_ns
  start_ns=$(date +%s%N)
  HOME="${home}" XDG_DATA_HOME="${home}/data" XDG_CONFIG_HOME="${home}/config" XDG_CACHE_HOME="${home}/cache" \
    TMPDIR="${home}/tmp" "${app}" --virtual-cameras 1 >"${home}/app.log" 2>&1 &
  pid=$!
  python3 "${source_dir}/bench/wait_for_streaming.py" "$socket" "$start_ns"
  kill "${pid}" 2>/dev/null || true
  wait "${pid}" 2>/dev/null || true
  pid=
}

marks() { grep -o "\[Startup\] .*: [0-9]* ms" "$1" | sed 's/\[Startup\] //'; }

declare -a fresh warm
: >"${top}/fresh.marks"
: >"${top}/warm.marks"
for ((i = 0; i < runs; i++)); do
  home="${top}/fresh-${i}"
  fresh+=("$(launch "${home}")")
  marks "${home}/app.log" >>"${top}/fresh.marks"
  echo "fresh run $((i + 1)): ${fresh[-1]} ms"
  rm -rf "${home}"
done
launch "${top}/warm" >/dev/null
for ((i = 0; i < runs; i++)); do
  warm+=("$(launch "${top}/warm")")
  marks "${top}/warm/app.log" >>"${top}/warm.marks"
  echo "warm run $((i + 1)): ${warm[-1]} ms"
done

declare -a floor_fresh floor_warm
for ((i = 0; i < runs; i++)); do
  home="${top}/floor-${i}"
  mkdir -p "${home}"
  floor_fresh+=("$(HOME="${home}" XDG_CONFIG_HOME="${home}/config" XDG_CACHE_HOME="${home}/cache" \
    "${build_dir}/bench/bench_window_floor" 2>/dev/null | sed -n 's/first frame: \([0-9]*\) ms/\1/p')")
  rm -rf "${home}"
done
mkdir -p "${top}/floor-warm"
HOME="${top}/floor-warm" XDG_CONFIG_HOME="${top}/floor-warm/config" XDG_CACHE_HOME="${top}/floor-warm/cache" \
  "${build_dir}/bench/bench_window_floor" >/dev/null 2>&1
for ((i = 0; i < runs; i++)); do
  floor_warm+=("$(HOME="${top}/floor-warm" XDG_CONFIG_HOME="${top}/floor-warm/config" \
    XDG_CACHE_HOME="${top}/floor-warm/cache" "${build_dir}/bench/bench_window_floor" 2>/dev/null |
    sed -n 's/first frame: \([0-9]*\) ms/\1/p')")
done

python3 - "${top}/fresh.marks" "${top}/warm.marks" "${fresh[*]}" "${warm[*]}" "${floor_fresh[*]}" "${floor_warm[*]}" <<'PY'
import statistics, sys
def table(path):
    order, values = [], {}
    for line in open(path):
        name, _, ms = line.strip().rpartition(": ")
        if name not in values:
            order.append(name); values[name] = []
        values[name].append(int(ms.split()[0]))
    return order, values
fresh_runs = [int(x) for x in sys.argv[3].split()]
warm_runs = [int(x) for x in sys.argv[4].split()]
print(f"launch to first camera picture, median: fresh {statistics.median(fresh_runs):.0f} ms, "
      f"warm {statistics.median(warm_runs):.0f} ms")
fo, fv = table(sys.argv[1]); wo, wv = table(sys.argv[2])
print(f"{'mark (ms after the process began, median)':45} {'fresh':>7} {'warm':>7}")
for name in fo + [n for n in wo if n not in fo]:
    f = f"{statistics.median(fv[name]):.0f}" if name in fv else "-"
    w = f"{statistics.median(wv[name]):.0f}" if name in wv else "-"
    print(f"  {name:43} {f:>7} {w:>7}")
floor_fresh = [int(x) for x in sys.argv[5].split()]
floor_warm = [int(x) for x in sys.argv[6].split()]
print(f"toolkit floor (bare Qt Quick window with a video output, to its first frame), median: "
      f"fresh {statistics.median(floor_fresh):.0f} ms, warm {statistics.median(floor_warm):.0f} ms")
PY
