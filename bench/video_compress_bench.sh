#!/usr/bin/env bash
# Times the video compressor beside ffmpeg's libx264 on the same recording-like input:
# 60 s of 1920 x 1080 at 30 fps (a scrolling test card under light sensor-like noise),
# encoded as the recorder does (x264 tune=zerolatency superfast key-int-max=30,
# 6000 kbit/s, MP4 in fragments of one second). For each preset 1280x720, 960x540 and
# 640x480 it runs
#   ours:   bench_compress_once <input> <preset> <folder>
#   ffmpeg: ffmpeg -i in -vf scale=w=W:h=H:force_original_aspect_ratio=decrease,setsar=1:1
#           -r 30 -c:v libx264 -crf 18 -preset fast out.mp4
# one after the other and prints seconds, output sizes and ours / ffmpeg's time.
#   bench/video_compress_bench.sh [seconds of input, default 60]
# BUILD_DIR selects the build tree (default: build/ at the top of the source tree);
# WORK_DIR keeps the input between runs (default: a fresh temporary folder); SSIM=1 adds
# each output's SSIM against the input scaled to its size (one more decode per output).
# Other load on the machine shows in the figures: run it on an otherwise idle machine.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-${source_dir}/build}"
seconds="${1:-60}"

if [[ ! -f "${build_dir}/build.ninja" && ! -f "${build_dir}/Makefile" ]]; then
  cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DVIDORA_BUILD_BENCHMARKS=ON
fi
cmake --build "${build_dir}" --target bench_compress_once

if [[ -n "${WORK_DIR:-}" ]]; then
  work="${WORK_DIR}"
  mkdir -p "${work}"
else
  work="$(mktemp -d)"
  trap 'rm -rf "${work}"' EXIT
fi
input="${work}/recording_${seconds}s.mp4"
if [[ ! -s "${input}" ]]; then
  echo "making ${input} ..." >&2
  frames=$((seconds * 30))
  raw="video/x-raw,width=1920,height=1080,framerate=30/1"
  gst-launch-1.0 -q compositor name=mix sink_1::alpha=0.12 ! "${raw},format=I420" \
    ! x264enc tune=zerolatency speed-preset=superfast key-int-max=30 bitrate=6000 ! h264parse \
    ! mp4mux fragment-duration=1000 ! filesink location="${input}" \
    videotestsrc num-buffers="${frames}" pattern=smpte horizontal-speed=4 ! "${raw}" ! mix.sink_0 \
    videotestsrc num-buffers="${frames}" pattern=snow ! "${raw}" ! mix.sink_1
fi

now() { date +%s.%N; }
ssim() { # output, width, height
  ffmpeg -nostats -i "$1" -i "${input}" -lavfi "[1]scale=$2:$3,setsar=1:1,fps=30[ref];[0][ref]ssim" -f null - 2>&1 \
    | sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p'
}

printf 'input: %s (%s bytes), %s\n' "${input}" "$(stat -c %s "${input}")" "$(nproc) cores"
printf '%-9s %9s %9s %7s %11s %11s' preset ours_s ffmpeg_s ratio ours_bytes ffmpeg_bytes
[[ "${SSIM:-0}" == 1 ]] && printf ' %9s %9s' ours_ssim ff_ssim
printf '\n'
for preset in 1280x720 960x540 640x480; do
  w="${preset%x*}"
  h="${preset#*x}"
  out="${work}/${preset}"
  rm -rf "${out}" && mkdir -p "${out}"
  # The result is the one line starting with a number (the log goes to the console too).
  read -r ours_s ours_bytes _ ours_path < <("${build_dir}/bench/bench_compress_once" "${input}" "${preset}" "${out}" \
    2>/dev/null | grep -E '^[0-9]')
  start="$(now)"
  ffmpeg -v error -y -i "${input}" -vf "scale=w=${w}:h=${h}:force_original_aspect_ratio=decrease,setsar=1:1" \
    -r 30 -c:v libx264 -crf 18 -preset fast "${out}/ffmpeg.mp4"
  ff_s="$(echo "$(now) - ${start}" | bc)"
  ff_bytes="$(stat -c %s "${out}/ffmpeg.mp4")"
  printf '%-9s %9.2f %9.2f %7.2f %11s %11s' "${preset}" "${ours_s}" "${ff_s}" "$(echo "${ours_s} / ${ff_s}" | bc -l)" \
    "${ours_bytes}" "${ff_bytes}"
  if [[ "${SSIM:-0}" == 1 ]]; then
    size="$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "${ours_path}")"
    printf ' %9s %9s' "$(ssim "${ours_path}" "${size%x*}" "${size#*x}")" "$(ssim "${out}/ffmpeg.mp4" "${size%x*}" "${size#*x}")"
  fi
  printf '\n'
done
