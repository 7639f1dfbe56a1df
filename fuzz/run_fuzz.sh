#!/usr/bin/env bash
# Builds the channel codec fuzzer with clang in its own build directory and runs it for
# a bounded time. Usage: fuzz/run_fuzz.sh [seconds]   (default 60; FUZZ_JOBS workers)
# Fails on a crash, a sanitizer report, a round-trip mismatch or an allocation above
# the limit; prints libFuzzer's final statistics (executions per second among them).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIDORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-${FUZZ_SECONDS:-60}}"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIDORA_BUILD_TESTS=OFF -DVIDORA_BUILD_BENCHMARKS=OFF -DVIDORA_BUILD_FUZZERS=ON >/dev/null
ninja -C "$build" fuzz_channel_codec

corpus="$build/fuzz-corpus/channel_codec"
mkdir -p "$corpus"
# Seeds: a few valid messages, calls and replies, written on first use.
if [ -z "$(ls -A "$corpus")" ]; then
  seeds=(
    '\x00' '\x01' '\x03\x01\x00\x00\x00' '\x04\x00\x00\x00\x80\x00\x00\x00\x00'
    '\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xf8\x3f'
    '\x07\x03h\xc3\xa9' '\x08\x03\x01\x02\xff' '\x09\x02\x00\x00\x01\x00\x00\x00\xff\xff\xff\xff'
    '\x0e\x01\x00\x00\x00\x00\x80\x3f' '\x0c\x02\x03\x01\x00\x00\x00\x07\x01a'
    '\x0d\x01\x07\x01a\x00' '\x0d\x01\x03\x01\x00\x00\x00\x01'
    '\x07\x15getInsertedUsbDevices\x00'
    '\x07\x0dopenUsbDevice\x0d\x01\x07\x08deviceId\x07\x0512-34'
    '\x00\x0c\x01\x0d\x02\x07\x08deviceId\x07\x0512-34\x07\x0bconnectedAt\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xf8\x3f'
    '\x01\x07\x01E\x07\x01m\x03\x01\x00\x00\x00\x07\x01s'
  )
  for i in "${!seeds[@]}"; do
    printf "${seeds[$i]}" >"$corpus/seed$i"
  done
fi

exec "$build/fuzz/fuzz_channel_codec" "$corpus" \
  -max_total_time="$seconds" -max_len=4096 -malloc_limit_mb=16 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1
