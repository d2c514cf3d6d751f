#!/usr/bin/env bash
# Makes trivane-windows-x64.zip from the mingw cross build: trivane-cli.exe, trivane-sim.exe, the
# README and the licences of everything linked into them (the C++ and C runtimes of mingw-w64,
# GCC's runtime libraries, Boost.Beast/Asio, CLI11 and dtl, all statically).
#
#   scripts/package-windows.sh [BUILD_DIR [OUTPUT_DIR]]   (default build/mingw and the working
#                                                         directory)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/mingw}
output=$(realpath "${2:-.}")
readonly kArchive=trivane-windows-x64.zip

scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then cmake --preset mingw -B "$build" >/dev/null; fi
cmake --build "$build" -j "$(nproc)" --target trivane-cli trivane-sim

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/trivane-windows-x64
mkdir -p "$folder/licences"
cp "$build/tools/cli/trivane-cli.exe" "$build/tools/sim/trivane-sim.exe" "$folder/"
x86_64-w64-mingw32-strip "$folder"/*.exe
cp README.md "$folder/"
# Debian's copyright file of each package whose code is linked in, under the package's name.
for package in mingw-w64-common gcc-mingw-w64-base libboost1.74-dev libcli11-dev libdtl-dev; do
  cp "/usr/share/doc/$package/copyright" "$folder/licences/$package.txt"
done
rm -f "$output/$kArchive"
(cd "$stage" && zip -qr "$output/$kArchive" trivane-windows-x64)
echo "$output/$kArchive"
unzip -l "$output/$kArchive"
