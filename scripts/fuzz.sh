#!/usr/bin/env bash
# Builds the libFuzzer targets of the configuration coder and decoder with clang (g++ has no
# libFuzzer) and runs them over the sample configurations. New inputs go to a scratch corpus
# under the build directory; the samples are only read.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#
# TARGET is coder_line, decoder_patch, panel_tags, coder or decoder (or the executable's name, e.g.
# trivane_decoder_patch_fuzz). Each named target runs SECONDS (default FUZZ_SECONDS, else 20).
# Without targets the fast ones (a line in a valid text, patches over a valid image) run SECONDS
# each and the slow round-trip ones (whole texts, whole images) half as long. FUZZ_BUILD_DIR
# chooses the build directory (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-20}}
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=$(nproc)

if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "fuzz.sh: SECONDS must be a positive whole number, not '$seconds'" >&2
  exit 1
fi

fast=(trivane_coder_line_fuzz trivane_decoder_patch_fuzz trivane_panel_tags_fuzz)
slow=(trivane_coder_fuzz trivane_decoder_fuzz)
declare -A duration=()
targets=()
if (($# == 0)); then
  for target in "${fast[@]}"; do targets+=("$target") && duration[$target]=$seconds; done
  for target in "${slow[@]}"; do
    targets+=("$target") && duration[$target]=$(((seconds + 1) / 2))
  done
else
  for name in "$@"; do
    target=$name
    [[ $target == trivane_*_fuzz ]] || target="trivane_${name}_fuzz"
    if [[ " ${fast[*]} ${slow[*]} " != *" $target "* ]]; then
      echo "fuzz.sh: unknown target '$name' (coder_line, decoder_patch, panel_tags, coder, decoder)" >&2
      exit 1
    fi
    targets+=("$target") && duration[$target]=$seconds
  done
fi

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRIVANE_GUI=OFF -DTRIVANE_BENCH=OFF -DTRIVANE_SANITIZE=ON -DTRIVANE_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# The words of the configuration language, so that the coder's targets need not guess them.
dict="$build/configuration.dict"
cat >"$dict" <<'WORDS'
"\x0d\x0a\x09"
"#settings"
"#logic"
"#dcircuit"
"#acircuit"
"#text"
"#numer"
"dcirc_"
"acirc_"
"text_"
"numer_"
"\"d"
"\"a"
"d=0"
"d=1"
"NULL"
"TXT0"
"TXT1"
"VAR0"
"VAR1"
"BITS0"
"BYTE0"
"BYTE1"
"'OR'"
"'AND'"
"'XOR'"
"!X4!"
"\\27"
"\\21"
"\\22"
"M00:"
"*8-1"
"ASTROCLK*2-1"
"WEATHER*1-1"
"BUTTON*8-1"
"OR2*4-1"
WORDS

# Crashing inputs go to $build/artifacts, full logs to $build/logs.
mkdir -p "$build/artifacts" "$build/logs"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus"
  options=(-max_total_time="${duration[$target]}" -print_final_stats=1
    -artifact_prefix="$build/artifacts/$target-")
  [[ $target == trivane_coder* ]] && options+=(-dict="$dict")
  echo "=== fuzz: $target for ${duration[$target]}s"
  # The panel's tag target lives with the panel tests and starts from an empty corpus.
  where=(tests/config tests/data/coder)
  [[ $target == trivane_panel_* ]] && where=(tests/panel)
  if ! "$build/${where[0]}/$target" "${options[@]}" "$corpus" ${where[1]:+"${where[1]}"} >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz.sh: $target failed; the full log is $log" >&2
    exit 1
  fi
  tail -n 12 "$log"
done
