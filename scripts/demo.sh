#!/usr/bin/env bash
# The main job on a fresh Debian machine: installs the packages, builds zvui, lays the sample
# artworks out as an HTML gallery and prints their colours as a table.
# ZVUI_SKIP_INSTALL=1 skips the package installation; ZVUI_GALLERY sets the page's path.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${ZVUI_SKIP_INSTALL:-0}" != 1 ]; then
  scripts/install-deps.sh
fi

build=build-demo
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZVUI_BUILD_TOOLS=ON \
  -DZVUI_BUILD_TESTS=OFF -DZVUI_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zvui
zvui="$build/tools/zvui/zvui"
page="${ZVUI_GALLERY:-$PWD/$build/samples-gallery.html}"

"$zvui" gallery samples/ -o "$page"
"$zvui" analyze samples/ --format text
echo
echo "The gallery is $page"
echo "Open it in a browser: file://$(realpath "$page")"
