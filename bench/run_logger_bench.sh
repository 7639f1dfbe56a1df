#!/usr/bin/env bash
# Builds and runs the logger benchmark: AppLogger against spdlog's asynchronous logger.
#   bench/run_logger_bench.sh [extra Google Benchmark flags]
# BUILD_DIR selects the build tree (default: build/ at the top of the source tree).
# Other load on the machine shows in the figures: run it on an otherwise idle machine.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"

if [[ ! -f "${build_dir}/build.ninja" && ! -f "${build_dir}/Makefile" ]]; then
  cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DVIDORA_BUILD_BENCHMARKS=ON
fi
cmake --build "${build_dir}" --target bench_logger

exec "${build_dir}/bench/bench_logger" \
  --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true \
  --benchmark_counters_tabular=true \
  "$@"
