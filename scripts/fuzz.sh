#!/usr/bin/env bash
# Builds the libFuzzer targets of the configuration coder and decoder with clang (g++ has no
# libFuzzer) and runs each briefly over the sample configurations. New inputs go to a scratch
# corpus under the build directory; the samples are only read.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
build=build/fuzz
jobs=$(nproc)

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRIVANE_GUI=OFF -DTRIVANE_BENCH=OFF -DTRIVANE_SANITIZE=ON -DTRIVANE_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j "$jobs" --target trivane_coder_fuzz trivane_decoder_fuzz

for target in trivane_coder_fuzz trivane_decoder_fuzz; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "=== fuzz: $target for ${seconds}s"
  "$build/tests/config/$target" -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" tests/data/coder 2>&1 | tail -n 12
done
