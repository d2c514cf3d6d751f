#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller simulator on loopback preloaded with
# the demo configuration, and opens the device settings window pointed at it. Closing the window
# stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake --preset dev >/dev/null
cmake --build --preset dev -j "${TRIVANE_JOBS:-$(nproc)}" \
  --target trivane trivane-sim trivane-demo-images

port="${TRIVANE_DEMO_PORT:-7080}"
source scripts/demo_simulator.sh
start_demo_simulator build/dev "$port"

echo "The window's connection fields point at the simulator (127.0.0.1:$port, password 1234)."
echo "Press \"Odczytaj konfigurację ze Trivane-a\" to read the demo configuration, or"
echo "\"Rozpoznaj Trivane-a\" first to make loading and writing available."
TRIVANE_HOST=127.0.0.1 TRIVANE_PORT="$port" TRIVANE_PASSWORD=1234 build/dev/src/app/trivane -b
