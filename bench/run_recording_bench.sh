#!/usr/bin/env bash
# Builds and runs the recording benchmark: a virtual 1080p30 camera recorded with the
# preview at p720, square1080 and p1024x768, made at the record resolution and made at
# the camera's size then post-processed: CPU share, dropped frames, the time from the stop
# to the saved file, the same conversion by one ffmpeg command line, SSIM of one against
# the other, size ratio.
#   bench/run_recording_bench.sh [seconds of each recording, default 60] [--live-only]
# (--live-only: only the recordings made at the record resolution, for long runs)
# BUILD_DIR selects the build tree (default: build/ at the top of the source tree).
# Other load on the machine shows in the figures: run it on an otherwise idle machine.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"

if [[ ! -f "${build_dir}/build.ninja" && ! -f "${build_dir}/Makefile" ]]; then
  cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DVIDORA_BUILD_BENCHMARKS=ON
fi
cmake --build "${build_dir}" --target bench_recording

exec "${build_dir}/bench/bench_recording" "$@"
