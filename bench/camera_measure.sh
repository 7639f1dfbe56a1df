#!/usr/bin/env bash
# Builds and runs the camera measurement: a virtual camera at its largest mode (1: 1920 x
# 1080, 2: 1024 x 768, 3: 1080 x 1080, all @ 30), time to the first preview frame, CPU
# share and frames delivered previewing and previewing + recording, and the frames the
# recording dropped.
#   bench/camera_measure.sh [seconds per phase, default 10] [camera number, default 1]
# BUILD_DIR selects the build tree (default: build/ at the top of the source tree).
# Other load on the machine shows in the figures: run it on an otherwise idle machine.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"

if [[ ! -f "${build_dir}/build.ninja" && ! -f "${build_dir}/Makefile" ]]; then
  cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DVIDORA_BUILD_BENCHMARKS=ON
fi
cmake --build "${build_dir}" --target bench_camera

exec "${build_dir}/bench/bench_camera" "$@"
