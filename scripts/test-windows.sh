#!/usr/bin/env bash
# Cross-builds trivane-cli, trivane-sim and the tests for Windows x64 with mingw-w64 and runs
# them under Wine, in a Wine prefix of its own made in a temporary folder:
#   - the core, link, workflow, CLI, panel and factory suites (ctest, through wine64);
#   - TCP: the Windows trivane-cli reads and writes the configuration of the Linux trivane-sim;
#   - panel: the Windows panel server answers its tags over plain HTTP, with Trivane.cnf in
#     %APPDATA%\Trivane (the folder itself is checked by trivane_panel_test), and refuses
#     --tls-cert and --auth-file with a message;
#   - serial: the Windows trivane-cli programs the Linux trivane-bootsim on a pseudo-terminal
#     linked as COM5, reads its identity, and programs it once with read protection;
#   - database: the Windows factory registration stores its unit through ODBC.
#
#   scripts/test-windows.sh [LINUX_BUILD_DIR]   (default build/ci; trivane-sim and
#                                               trivane-bootsim are built there when missing)
#
# TRIVANE_WINDOWS_SKIP_SUITES=1 leaves out the ctest suites, to repeat the other checks quickly.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

readonly kSerialTimeoutSeconds=120
readonly kSimStartTimeoutSeconds=10
linux_build=${1:-build/ci}
mingw_build=build/mingw
jobs=$(nproc)

wine64=$(dpkg -L wine64 | grep -m1 '/wine64$')
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -f "$work/db/env" ]; then scripts/test_db.sh stop "$work/db" || true; fi
  WINEPREFIX="$work/prefix" "$(dirname "$wine64")/wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "=== wine: prefix in $WINEPREFIX"
"$wine64" wineboot -i >/dev/null 2>&1

echo "=== mingw: configure and build"
cmake --preset mingw -B "$mingw_build" >/dev/null
nice -n 5 cmake --build "$mingw_build" -j "$jobs"

echo "=== mingw: tests under Wine"
if [ -n "${TRIVANE_WINDOWS_SKIP_SUITES:-}" ]; then
  echo "skipped (TRIVANE_WINDOWS_SKIP_SUITES)"
else
  start=$(date +%s)
  ctest --test-dir "$mingw_build" --output-on-failure -j "$jobs" \
    -L 'link|images|config|workflow|cli|panel|factory'
  echo "Wine test run: $(($(date +%s) - start)) s"
fi

echo "=== linux: the peers (trivane-sim, trivane-bootsim)"
if [ ! -f "$linux_build/CMakeCache.txt" ]; then cmake --preset ci -B "$linux_build" >/dev/null; fi
nice -n 5 cmake --build "$linux_build" -j "$jobs" --target trivane-sim trivane-bootsim trivane-cli
cli_exe="$mingw_build/tools/cli/trivane-cli.exe"
# Run in the scratch folder: write-config leaves its backup in the working folder's "backup".
cli() { (cd "$work" && "$wine64" "$root/$cli_exe" "$@"); }

# Waits for the first line of a program's output file, which names its port.
first_line() {
  local file=$1 deadline=$((SECONDS + kSimStartTimeoutSeconds))
  until [ -s "$file" ]; do
    [ $SECONDS -lt $deadline ] || { echo "no start line in $file" >&2; return 1; }
    sleep 0.1
  done
  head -n1 "$file"
}

echo "=== TCP: the Windows trivane-cli against the Linux trivane-sim"
"$linux_build/tools/sim/trivane-sim" --port 0 >"$work/sim.out" 2>&1 &
pids+=($!)
sim_port=$(first_line "$work/sim.out" | sed -n 's/.* port \([0-9]*\),.*/\1/p')
cli version -H "127.0.0.1:$sim_port"
win() { winepath -w "$work/$1"; }
linux_cli="$linux_build/tools/cli/trivane-cli"
cli read-config -H "127.0.0.1:$sim_port" "$(win read-win.tvnx)"
"$linux_cli" read-config -H "127.0.0.1:$sim_port" "$work/read-linux.tvnx"
cmp "$work/read-win.tvnx" "$work/read-linux.tvnx"

echo "=== files: Windows-1250 and CR LF written on Windows equal those written on Linux"
# The sample with texts in Windows-1250 (0xB3 is l with stroke, 0xBF z with dot, 0xF3 o acute),
# written to the simulator through Winsock, then read back into a file by both programs.
sed -e 's/`Pompa`/`Pompa ciep\xb3a`/' -e 's/`Brama`/`\xbf\xf3\xb3ta`/' \
  tests/data/coder/kva_sample.tvnx >"$work/pl.tvnx"
cli write-config -H "127.0.0.1:$sim_port" "$(win pl.tvnx)"
cli read-config -H "127.0.0.1:$sim_port" "$(win pl-win.tvnx)"
"$linux_cli" read-config -H "127.0.0.1:$sim_port" "$work/pl-linux.tvnx"
cli code kva "$(win pl.tvnx)" -o "$(win c-win.bin)" "$(win t-win.bin)"
"$linux_cli" code kva "$work/pl.tvnx" -o "$work/c-linux.bin" "$work/t-linux.bin"
for pair in pl-win.tvnx:pl-linux.tvnx c-win.bin:c-linux.bin t-win.bin:t-linux.bin; do
  cmp "$work/${pair%%:*}" "$work/${pair##*:}"
done
[ "$(grep -c $'\r$' "$work/pl-win.tvnx")" -eq "$(wc -l <"$work/pl-win.tvnx")" ] ||
  { echo "pl-win.tvnx does not end every line with CR LF" >&2; exit 1; }
echo "read-config and code write the same bytes on both systems"
set +e
cli version -H "127.0.0.1:1"
status=$?
set -e
[ "$status" -eq 2 ] || { echo "version with nothing listening exited $status, not 2" >&2; exit 1; }
echo "version with nothing listening: status 2"

echo "=== panel: served over plain HTTP with Trivane.cnf in %APPDATA%\\Trivane; HTTPS refused"
appdata=$(winepath -u "$("$wine64" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
mkdir -p "$appdata/Trivane" "$work/html"
printf 'trivane1_host=127.0.0.1\r\ntrivane1_port=%s\r\n' "$sim_port" >"$appdata/Trivane/Trivane.cnf"
(cd "$work" && "$wine64" "$root/$cli_exe" panel --port 0 --bind 127.0.0.1 --quiet \
  --html "$(winepath -w "$work/html")" >"$work/panel.out" 2>&1) &
pids+=($!)
panel_port=$(first_line "$work/panel.out" | sed -n 's|.*://127.0.0.1:\([0-9]*\)/.*|\1|p')
answer=$(curl -sf --max-time 20 "http://127.0.0.1:$panel_port/trivane.cgi?%3Cm0%3F%3E")
echo "panel answer: $answer"
case $answer in "<d0="*) ;; *) echo "the panel did not answer its tags" >&2; exit 1 ;; esac
for option in "--tls-cert x --tls-key y" "--auth-file $(win sim.out)"; do
  set +e
  # shellcheck disable=SC2086
  cli panel --port 0 $option >/dev/null 2>"$work/refused.txt"
  status=$?
  set -e
  [ "$status" -eq 1 ] || { echo "panel $option exited $status" >&2; exit 1; }
  cat "$work/refused.txt"
done

echo "=== serial: COM5 to the Linux trivane-bootsim"
# One simulated chip per run, its pseudo-terminal linked as COM5 of the prefix; the flash is
# saved when the simulator is stopped.
start_chip() {
  # Gone first, so that the wait for the start line never reads the previous chip's line.
  rm -f "$work/boot.out"
  "$linux_build/tools/bootsim/trivane-bootsim" --save "$work/flash.bin" "$@" >"$work/boot.out" 2>&1 &
  chip_pid=$!
  pids+=("$chip_pid")
  ln -sfn "$(first_line "$work/boot.out")" "$WINEPREFIX/dosdevices/com5"
}
stop_chip() {
  kill -INT "$chip_pid"
  wait "$chip_pid"
}
head -c 131072 /dev/urandom >"$work/image.bin"
image=$(winepath -w "$work/image.bin")

start_chip
timeout "$kSerialTimeoutSeconds" "$wine64" "$cli_exe" stm32 -D COM5 info
write_start=$(date +%s.%N)
timeout "$kSerialTimeoutSeconds" "$wine64" "$cli_exe" stm32 -D COM5 write "$image"
write_end=$(date +%s.%N)
stop_chip
cmp -n 131072 "$work/image.bin" "$work/flash.bin"
# The line floor of the exchange, as the bootloader benchmark counts it: host bytes at 12 bits
# (start, 8 data, parity, 2 stops), chip bytes at 11, 115200 baud. Per 256-byte block, Write
# Memory takes 265 host bytes and 3 acknowledgements, and the verifying Read Memory 9 host
# bytes and 259 chip bytes; the erase and the Wine start-up count against the tool.
awk -v t0="$write_start" -v t1="$write_end" 'BEGIN {
  blocks = 131072 / 256
  floor = blocks * ((265 + 9) * 12 + (3 + 259) * 11) / 115200
  printf "stm32 write of 128 KiB through COM5: %.2f s, line floor %.2f s, ratio %.3f\n",
         t1 - t0, floor, (t1 - t0) / floor }'

start_chip
timeout "$kSerialTimeoutSeconds" "$wine64" "$cli_exe" stm32 -D COM5 write --read-protect "$image"
stop_chip
cmp -n 131072 "$work/image.bin" "$work/flash.bin"
echo "the flash equals the image, written once plainly and once with read protection"

echo "=== database: the Windows factory registration through ODBC"
if [ -z "${TRIVANE_TEST_DB_PORT:-}" ]; then
  scripts/test_db.sh start "$work/db"
  set -a
  # shellcheck source=/dev/null
  source "$work/db/env"
  set +a
fi
# Wine hands the ODBC calls to unixODBC, where Debian's MariaDB driver is registered so.
export TRIVANE_ODBC_DRIVER="MariaDB Unicode"
db_query() {
  mariadb -h "$TRIVANE_TEST_DB_HOST" -P "$TRIVANE_TEST_DB_PORT" -u root \
    -p"$TRIVANE_TEST_DB_PASSWORD" -N -B vor_data -e "$1"
}
db_query "TRUNCATE TABLE trivane"
start_chip --id 0x0410 --no-pacing
timeout "$kSerialTimeoutSeconds" "$wine64" "$cli_exe" factory program \
  --db-host "$TRIVANE_TEST_DB_HOST" --db-port "$TRIVANE_TEST_DB_PORT" \
  --db-password "$TRIVANE_TEST_DB_PASSWORD" -D COM5 --realization KVAD --subtype M2Q --lang PL \
  --no-prompt -H "127.0.0.1:$sim_port" | tee "$work/factory.out"
stop_chip
row=$(db_query "SELECT serial, mac, lang, realization, subtype, version FROM trivane")
echo "recorded: $row"
serial=$(sed -n 's/^serial=//p' "$work/factory.out")
mac=$(sed -n 's/^mac=//p' "$work/factory.out")
[ "$row" = "$(printf '%s\t%s\tPL\tKVAD\tM2Q\tV4.1.2d' "$serial" "$mac")" ] ||
  { echo "the unit was not recorded as programmed" >&2; exit 1; }
echo "=== windows: all checks passed"
