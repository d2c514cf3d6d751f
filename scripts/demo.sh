#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller simulator on loopback and opens the
# device settings window pointed at it. Closing the window stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target trivane trivane-sim

port="${TRIVANE_DEMO_PORT:-7080}"
build/dev/tools/sim/trivane-sim --host 127.0.0.1 --port "$port" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
sleep 0.5
kill -0 "$sim" 2>/dev/null || { echo "The simulator did not start (is port $port taken? set TRIVANE_DEMO_PORT)." >&2; exit 1; }

echo "The window's connection fields point at the simulator (127.0.0.1:$port, password 1234)."
echo "Press \"Rozpoznaj Trivane-a\" to read its identification."
TRIVANE_HOST=127.0.0.1 TRIVANE_PORT="$port" TRIVANE_PASSWORD=1234 build/dev/src/app/trivane -b
