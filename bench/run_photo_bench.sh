#!/usr/bin/env bash
# Builds and runs the photo benchmark: the photo path with our PNG encoder against
# QImage's PNG writer, 1920 x 1080 and 3840 x 2160, and the file size against libpng.
#   bench/run_photo_bench.sh [runs per path, default 5]
# BUILD_DIR selects the build tree (default: build/ at the top of the source tree).
# Other load on the machine shows in the figures: run it on an otherwise idle machine.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"

if [[ ! -f "${build_dir}/build.ninja" && ! -f "${build_dir}/Makefile" ]]; then
  cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DVIDORA_BUILD_BENCHMARKS=ON
fi
cmake --build "${build_dir}" --target bench_photo

QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${build_dir}/bench/bench_photo" "$@"
