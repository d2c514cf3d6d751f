#!/usr/bin/env bash
# Regenerates docs/settings-window.png, the device settings window after reading the demo
# configuration from the bundled simulator, and docs/settings-window-error.png, the same window
# after loading a text that does not code (docs/demo/demo-error.tvnx); then the update window
# after a passed check (docs/update-window.png), the resources window with a demo page chosen
# (docs/resources-window.png), the expansion module window (docs/expansion-window.png) and the
# factory window after a whole run of a new unit (docs/factory-window.png). All are drawn on a
# virtual X display. Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
missing=()
for p in xvfb xauth; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset dev >/dev/null
cmake --build --preset dev -j "${TRIVANE_JOBS:-$(nproc)}" \
  --target trivane-sim trivane-demo-images trivane-settings-shot trivane-windows-shot \
  trivane-factory-shot

port="${TRIVANE_SHOT_PORT:-17080}"
source scripts/demo_simulator.sh
start_demo_simulator build/dev "$port"

mkdir -p docs
TRIVANE_HOST=127.0.0.1 TRIVANE_PORT="$port" TRIVANE_PASSWORD=1234 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" \
  build/dev/tools/demo/trivane-settings-shot docs/settings-window.png \
  docs/demo/demo-error.tvnx docs/settings-window-error.png

TRIVANE_HOST=127.0.0.1 TRIVANE_PORT="$port" TRIVANE_PASSWORD=1234 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" \
  build/dev/tools/demo/trivane-windows-shot docs/update-window.png docs/resources-window.png \
  docs/expansion-window.png "$PWD/docs/demo/strona-demo.html"

# The factory window after a whole run of a new F101 unit (docs/factory-window.png): the chip is
# simulated inside the tool, the network phase goes to the demo simulator and the unit is recorded
# in a throwaway production database, stopped again when the picture is taken.
factory_db="$(mktemp -d)"
(
  trap 'scripts/test_db.sh stop "$factory_db/db" >/dev/null 2>&1 || true; rm -rf "$factory_db"' EXIT
  scripts/test_db.sh start "$factory_db/db" >/dev/null
  set -a
  source "$factory_db/db/env"
  set +a
  TRIVANE_HOST=127.0.0.1 TRIVANE_PORT="$port" TRIVANE_PASSWORD=1234 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1000x24" \
    build/dev/tools/demo/trivane-factory-shot docs/factory-window.png
)
