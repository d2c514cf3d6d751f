#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a release build with warnings
# as errors, and a debug build under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Tests that need a service this command starts fail, rather than skip, when it is missing.
export TRIVANE_TEST_COMMAND=1

echo "=== fuzz: coder and decoder targets"
scripts/fuzz.sh

# One throwaway production database for both builds' tests, stopped however the run ends.
db_dir=$(mktemp -d)
trap 'scripts/test_db.sh stop "$db_dir"; rm -rf "$db_dir"' EXIT
trap 'exit 130' INT TERM
scripts/test_db.sh start "$db_dir"
set -a
# shellcheck source=/dev/null
source "$db_dir/env"
set +a

for preset in ci asan; do
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== ${preset}: tests"
  # Most tests wait on simulated controllers (one page per 10 ms worker pass) rather than
  # compute, so twice as many run at once as there are cores.
  ctest --preset "$preset" -j "$((jobs * 2))"
done

echo "=== windows: the Qt windows and the program entry include no POSIX header"
scripts/check-windows-sources.sh
