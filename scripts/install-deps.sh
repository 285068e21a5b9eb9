#!/usr/bin/env bash
# Installs the Debian packages the library, the tool, the Python and Node.js packages, the tests
# and the benchmarks need (idempotent).
set -euo pipefail
sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev valgrind
  libgtest-dev libgmock-dev googletest libbenchmark-dev libc++-14-dev libc++abi-14-dev
  liblcms2-dev libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev libavif-dev
  nlohmann-json3-dev libcli11-dev
  chromium fonts-dejavu-core time webp
  emscripten dpkg-dev
  python3-dev python3-venv python3-pip python3-setuptools pybind11-dev python3-pybind11
  python3-numpy python3-pytest python3-mypy python3-dask python3-distributed
  python3-fsspec python3-aiohttp python3-requests iproute2 openssl
  qt6-base-dev qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-window
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtqml-workerscript qt6-image-formats-plugins
)
# Node.js, npm and the Node.js headers, for the Node.js package (node/); a Node.js installed
# otherwise, with its npm and its headers (where node/scripts/node-headers.js finds them), is kept.
if ! command -v node >/dev/null || ! command -v npm >/dev/null ||
   ! node "$(dirname "$0")/../node/scripts/node-headers.js" >/dev/null 2>&1; then
  packages+=(nodejs npm libnode-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
