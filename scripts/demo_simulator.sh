# Sourced by demo.sh and screenshot.sh. Codes the demo configuration (docs/demo/demo-kva.tvnx:
# logic, circuits and texts of a small hall) into KVA images and starts trivane-sim on
# 127.0.0.1 preloaded with them, its programming jumper fitted (so the update window's check
# passes). The simulator is stopped when the calling script exits.

demo_work=""
demo_sim=""

stop_demo_simulator() {
  if [ -n "$demo_sim" ]; then
    kill "$demo_sim" 2>/dev/null || true
    wait "$demo_sim" 2>/dev/null || true
  fi
  if [ -n "$demo_work" ]; then rm -rf "$demo_work"; fi
}

# start_demo_simulator BUILD_DIR PORT
start_demo_simulator() {
  local build="$1" port="$2"
  demo_work="$(mktemp -d)"
  trap stop_demo_simulator EXIT
  "$build/tools/demo/trivane-demo-images" KVA docs/demo/demo-kva.tvnx \
    "$demo_work/kva-config.bin" "$demo_work/kva-text.bin"
  "$build/tools/sim/trivane-sim" --host 127.0.0.1 --port "$port" --password 1234 \
    --realization KVAC --switch e --load "kva-config=$demo_work/kva-config.bin" \
    --load "kva-text=$demo_work/kva-text.bin" &
  demo_sim=$!
  sleep 0.5
  if ! kill -0 "$demo_sim" 2>/dev/null; then
    echo "The simulator did not start (is port $port taken?)." >&2
    exit 1
  fi
}
