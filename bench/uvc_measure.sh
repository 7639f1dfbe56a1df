#!/usr/bin/env bash
# The emulated UVC webcam's 1920x1080 MJPEG at 30 fps (tests/uvcemu/), decoded by jpegdec
# and by avdec_mjpeg:
#   - the bare GStreamer floor, gst-launch-1.0 with the application's source, caps,
#     decoder and conversion (v4l2src ! image/jpeg,1920x1080,30/1 ! DECODER ! videoconvert
#     ! I420 ! fakesink; recording: a tee with the application's x264enc branch into an
#     MP4 file): launch to the first frame (the whole gst-launch-1.0 run with one
#     buffer), CPU share while previewing and while recording, frames the camera handed
#     out and dropped;
#   - the application's camera component (bench_camera --uvc): open (device listing
#     included) to the first preview frame, CPU share previewing and previewing +
#     recording, the recording's dropped frames.
#   bench/uvc_measure.sh [seconds per phase, default 10] [runs, default 3]
# BUILD_DIR selects the build tree (default: build/). The machine's load average is
# printed before each run: other load shows in the figures.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"
seconds="${1:-10}"
runs="${2:-3}"

if [[ ! -f "${build_dir}/build.ninja" ]]; then
  cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DVIDORA_BUILD_BENCHMARKS=ON
fi
cmake --build "${build_dir}" --target uvc-emulator bench_camera >/dev/null

emulator="${build_dir}/tests/uvcemu/uvc-emulator"
frames="${build_dir}/bench/uvc-frames"
mkdir -p "${frames}"

if [[ -z "${VIDORA_UVCEMU_STATE:-}" ]]; then
  exec "${emulator}" run --frames "${frames}" -- "$0" "$@"
fi

# --- inside the emulator's environment ---------------------------------------------------
export QT_QPA_PLATFORM=offscreen
caps="image/jpeg,width=1920,height=1080,framerate=30/1"
tick=$(getconf CLK_TCK)
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

camera() { "${emulator}" ctl "${VIDORA_UVCEMU_CONTROL}" status 1; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Runs a gst-launch-1.0 pipeline for the phase; prints its CPU share, the frames the camera
# handed out and dropped, and the CPU time per frame (which a starved machine distorts least).
phase() {
  local pipeline="$1"
  # shellcheck disable=SC2086 # the pipeline is words on purpose
  gst-launch-1.0 -q ${pipeline} >/dev/null 2>"${work}/gst.err" &
  local pid=$!
  sleep 2
  local c0 d0 x0 t0 c1 d1 x1 t1
  c0=$(cpu_ticks "${pid}"); d0=$(camera | field delivered); x0=$(camera | field dropped); t0=$(date +%s%N)
  sleep "${seconds}"
  c1=$(cpu_ticks "${pid}"); d1=$(camera | field delivered); x1=$(camera | field dropped); t1=$(date +%s%N)
  kill -INT "${pid}"; wait "${pid}" 2>/dev/null || true
  awk -v c=$((c1 - c0)) -v d=$((d1 - d0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v hz="${tick}" \
    'BEGIN { s = t / 1e9; printf "CPU %5.1f %% of one core, camera %4.1f frames/s, %d dropped, %.1f ms CPU a frame\n",
             100 * c / hz / s, d / s, x, d ? 1000 * c / hz / d : 0 }'
}

first_frame_ms() {
  local t0 t1
  t0=$(date +%s%N)
  # shellcheck disable=SC2086
  gst-launch-1.0 -q v4l2src device=/dev/video0 num-buffers=1 ! ${caps} ! "$1" ! videoconvert \
    ! video/x-raw,format=I420 ! fakesink >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

echo "machine: $(nproc) cores, GStreamer $(gst-launch-1.0 --version | sed -n 's/.*version //p' | head -1)"
for run in $(seq 1 "${runs}"); do
  echo "== run ${run}/${runs}, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  for decoder in jpegdec avdec_mjpeg; do
    firsts=""
    for _ in 1 2 3; do firsts="${firsts} $(first_frame_ms "${decoder}")"; done
    echo "gst-launch ${decoder}: launch to first frame (ms):${firsts}"
    preview="v4l2src device=/dev/video0 ! ${caps} ! ${decoder} ! videoconvert n-threads=2 ! video/x-raw,format=I420 ! fakesink sync=false"
    echo "gst-launch ${decoder} previewing:  $(phase "${preview}")"
    record="v4l2src device=/dev/video0 ! ${caps} ! ${decoder} ! videoconvert n-threads=2 ! video/x-raw,format=I420 ! tee name=t \
      t. ! queue leaky=2 max-size-buffers=2 ! fakesink sync=false \
      t. ! queue leaky=2 max-size-buffers=0 max-size-bytes=0 max-size-time=1000000000 \
         ! x264enc tune=zerolatency speed-preset=superfast key-int-max=30 bitrate=6220 ! h264parse \
         ! mp4mux fragment-duration=1000 ! filesink location=${work}/floor.mp4"
    echo "gst-launch ${decoder} recording:   $(phase "${record}")"
    VIDORA_MJPEG_DECODER="${decoder}" "${build_dir}/bench/bench_camera" --uvc "${seconds}" 2>/dev/null \
      | grep -v "^\[Camera\]" | sed "s/^/vidora ${decoder}: /"
  done
done
