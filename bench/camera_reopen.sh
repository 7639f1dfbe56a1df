#!/usr/bin/env bash
# Builds and runs the reopen measurement under GStreamer's leak tracer: a virtual
# camera opened, streamed and destroyed N times (default 20), then the pipelines
# alive, resident memory before and after, and what the tracer found alive at exit.
#   bench/camera_reopen.sh [reopens, default 20]
# BUILD_DIR selects the build tree (default: build/ at the top of the source tree).
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"

if [[ ! -f "${build_dir}/build.ninja" && ! -f "${build_dir}/Makefile" ]]; then
  cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DVIDORA_BUILD_BENCHMARKS=ON
fi
cmake --build "${build_dir}" --target bench_camera_reopen

trace="$(mktemp)"
trap 'rm -f "${trace}"' EXIT
status=0
GST_TRACERS=leaks GST_DEBUG="GST_TRACER:7" GST_DEBUG_NO_COLOR=1 \
  "${build_dir}/bench/bench_camera_reopen" "$@" 2>"${trace}" || status=$?

# The tracer logs one "object-alive" record per GStreamer object left at gst_deinit
# (its format line, with "%s" for the type, is not one).
records="$(grep -E 'object-alive, type-name=\(string\)[A-Za-z_]' "${trace}" || true)"
types="$(sed -n 's/.*object-alive, type-name=(string)\([A-Za-z0-9_]*\).*/\1/p' <<<"${records}")"
alive="$(grep -c . <<<"${types}" || true)"
pipelines="$(grep -cx 'GstPipeline' <<<"${types}" || true)"
echo "leak tracer at exit: ${alive} GStreamer objects alive, ${pipelines} of them pipelines"
if [[ "${alive}" -gt 0 ]]; then
  echo "alive by type:"
  sort <<<"${types}" | uniq -c | sort -rn | head -15
fi
exit "${status}"
