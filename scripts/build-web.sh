#!/usr/bin/env bash
# Builds the WebAssembly package of web/ (web/dist/: zvuiutil.js, zvuiutil.wasm, worker.js) with
# Debian's emscripten. The codecs come from Debian's source packages (apt-get source; a deb-src
# entry for the machine's own archive is added when missing, which needs root) and are built with
# emscripten into a prefix of their own; nothing else is downloaded. The built codecs are kept in
# a cache keyed by their source versions and build flags ($ZVUI_WEB_CACHE, default
# ~/.cache/zvuiutil-web; ZVUI_WEB_CACHE=off builds them afresh without keeping them).
# The library and the analysis service are then built from ZVUIUtil/ and ZVUIService/ (emcmake,
# -DZVUI_BUILD_WEB=ON) in $ZVUI_WEB_BUILD (default build-web/), and the package written to
# $ZVUI_WEB_DIST (default web/dist/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZVUI_WEB_BUILD:-$root/build-web}"
cache="${ZVUI_WEB_CACHE:-$HOME/.cache/zvuiutil-web}"
jobs="${ZVUI_JOBS:-$(nproc)}"
codecs=(zlib libpng1.6 libjpeg-turbo libwebp giflib lcms2)
# Flags of every codec: optimised for speed, floating point exact as the library's.
codec_cflags="-O3 -ffp-contract=off"
# CMake runs its configure checks' programs under node: without emcmake's default flag, which
# Node.js 20 refuses.
emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch")

say() { echo "build-web: $*"; }
die() { echo "build-web: $*" >&2; exit 1; }

command -v emcc >/dev/null || die "emcc not found: apt-get install emscripten"
# Debian's emscripten runs its optimizer with Debian's acorn, and its tools under the node on the
# PATH, whose fetch cannot read files.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-experimental-fetch"

# A deb-src entry for each deb entry of the machine's Debian sources (deb822 or one-line), in a
# file of its own.
ensure_deb_src() {
  if apt-get source --print-uris "${codecs[0]}" >/dev/null 2>&1; then return; fi
  local debian=/etc/apt/sources.list.d/debian.sources list=/etc/apt/sources.list entry
  if [ -f "$debian" ]; then entry=/etc/apt/sources.list.d/zvuiutil-deb-src.sources
  elif [ -f "$list" ] && grep -q '^deb ' "$list"; then entry=/etc/apt/sources.list.d/zvuiutil-deb-src.list
  else die "no Debian sources to take the archive from: add a deb-src entry by hand"
  fi
  [ "$(id -u)" = 0 ] || die "apt-get source needs a deb-src entry, and adding one ($entry)" \
    "needs root: run this script as root once, or add it by hand"
  say "adding $entry (the deb-src entries of the machine's Debian sources)"
  if [ -f "$debian" ]; then
    sed 's/^Types:[[:space:]]*deb$/Types: deb-src/' "$debian" >"$entry"
  else
    sed -n 's/^deb /deb-src /p' "$list" >"$entry"
  fi
  apt-get update -o Dir::Etc::sourcelist="$entry" -o Dir::Etc::sourceparts=- \
    -o APT::Get::List-Cleanup=0
}

# The name of the .dsc file apt-get source fetches for a package (its version), asked for as
# PACKAGE or PACKAGE/SUITE.
source_dsc() {
  apt-get source --print-uris "$1" 2>/dev/null | grep -o "[^/']*\.dsc'" | tr -d "'" | head -n 1
}

# Fetches and unpacks a source package (patches applied) into $build/sources/PACKAGE, once per
# version, and sets dsc to its .dsc file's name and folder to its tree. The candidate version
# first; where the archive lacks it (a mirror without the security updates' sources), the
# release's own.
fetch_source() {
  local package="$1" into="$build/sources/$1" request codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  for request in "$package" ${codename:+"$package/$codename"}; do
    dsc="$(source_dsc "$request")"
    [ -n "$dsc" ] || continue
    if [ ! -f "$into/$dsc.unpacked" ]; then
      rm -rf "$into" && mkdir -p "$into"
      (cd "$into" && apt-get source -q "$request" >"$into/fetch.log" 2>&1) || continue
      touch "$into/$dsc.unpacked"
    fi
    folder="$(find "$into" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    return 0
  done
  die "apt-get source cannot fetch $package (see $into/fetch.log)"
}

# Each codec built with emscripten and installed into $prefix (static libraries, headers and
# pkg-config files). The folder is a fresh copy of the unpacked source.
build_zlib() {
  # Its CMake build fails on Debian's trimmed tarball; its configure works.
  emconfigure ./configure --static --prefix="$prefix"
  emmake make -j "$jobs" libz.a
  emmake make install-libs install
}
build_libpng1.6() {
  emcmake cmake -S . -B out "${emulator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DZLIB_ROOT="$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DCMAKE_C_FLAGS="$codec_cflags"
  cmake --build out -j "$jobs" --target install
}
build_libjpeg-turbo() {
  # No SIMD: its assembly has no WebAssembly version.
  emcmake cmake -S . -B out "${emulator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
    -DCMAKE_C_FLAGS="$codec_cflags"
  cmake --build out -j "$jobs" --target install
}
build_libwebp() {
  emcmake cmake -S . -B out "${emulator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DWEBP_USE_THREAD=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
    -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_WEBP_JS=OFF -DCMAKE_C_FLAGS="$codec_cflags"
  cmake --build out -j "$jobs" --target install
}
build_giflib() {
  # Upstream installs no pkg-config file: written here.
  emmake make -j "$jobs" CFLAGS="$codec_cflags -Wall" libgif.a
  install -D -m 644 libgif.a "$prefix/lib/libgif.a"
  install -D -m 644 gif_lib.h "$prefix/include/gif_lib.h"
  local version; version="$(sed -n 's/^VERSION *= *//p' Makefile | head -n 1)"
  mkdir -p "$prefix/lib/pkgconfig"
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
    'Name: libgif' 'Description: GIF decoder' "Version: ${version:-5}" \
    'Libs: -L${libdir} -lgif' 'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/libgif.pc"
}
build_lcms2() {
  # Its config.sub refuses the wasm host, so configure runs for the build machine's triple
  # with emscripten's compiler; the engine's pointer alignment is given for wasm32.
  emconfigure ./configure --disable-shared --prefix="$prefix" --without-jpeg --without-tiff \
    CFLAGS="$codec_cflags" CPPFLAGS=-DCMS_PTR_ALIGNMENT=8
  emmake make -j "$jobs" -C src install
  emmake make -C include install
  install -D -m 644 lcms2.pc "$prefix/lib/pkgconfig/lcms2.pc"
}

# The codecs' prefix: taken from the cache when built before with the same sources and flags.
build_codecs() {
  local package key="" dsc folder
  declare -A dscs folders
  ensure_deb_src
  for package in "${codecs[@]}"; do
    fetch_source "$package"
    dscs[$package]="$dsc" folders[$package]="$folder"
    key="$key $dsc"
  done
  key="$(printf '%s\n' "$key" "$codec_cflags" "$(emcc --version | head -n 1)" \
    "$(declare -f "${codecs[@]/#/build_}")" | sha256sum | cut -c 1-16)"
  if [ "$cache" != off ] && [ -f "$cache/$key/complete" ]; then
    say "codecs from the cache ($cache/$key)"
    prefix="$cache/$key/prefix"
    return
  fi
  if [ "$cache" != off ]; then prefix="$cache/$key/prefix"; else prefix="$build/codecs"; fi
  rm -rf "$prefix" && mkdir -p "$prefix"
  for package in "${codecs[@]}"; do
    say "building $package (${dscs[$package]%.dsc})"
    rm -rf "$build/codec-build/$package" && mkdir -p "$build/codec-build"
    cp -a "${folders[$package]}" "$build/codec-build/$package"
    (cd "$build/codec-build/$package" && "build_$package") >"$build/codec-build/$package.log" 2>&1 ||
      die "building $package failed: see $build/codec-build/$package.log"
  done
  [ "$cache" = off ] || touch "$cache/$key/complete"
}

# nlohmann/json (header-only, the Debian package's files) beside the codecs, where the
# cross-build finds it without searching the machine's own prefix.
add_json_headers() {
  local config=/usr/share/cmake/nlohmann_json
  [ -f "$config/nlohmann_jsonConfig.cmake" ] || die "nlohmann/json not found: apt-get install nlohmann-json3-dev"
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -a /usr/include/nlohmann "$prefix/include/"
  cp -a "$config" "$prefix/share/cmake/"
}

build_package() {
  local dist="${ZVUI_WEB_DIST:-$root/web/dist}"
  say "building the library, the service and the module in $build/project"
  # -fexceptions: std::bad_alloc reaches the service instead of aborting the module. -flto: the
  # library and the service optimised whole at the link (a module of 840 KB instead of 1,144 KB).
  EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig" emcmake cmake -S "$root" -B "$build/project" \
    "${emulator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="-fexceptions -flto" -DCMAKE_EXE_LINKER_FLAGS=-flto -DZVUI_BUILD_WEB=ON -DZVUI_BUILD_TESTS=OFF \
    -DZVUI_BUILD_TOOLS=OFF -DZVUI_BUILD_BENCH=OFF -DZVUI_AVIF=OFF -DZVUI_LINK_LCMS2=ON \
    -DZVUI_WEB_DIST="$dist" >"$build/project-configure.log" 2>&1 ||
    { cat "$build/project-configure.log" >&2; die "configuring the project failed"; }
  cmake --build "$build/project" -j "$jobs" --target zvuiutil_web
  say "wrote zvuiutil.js, zvuiutil.wasm, worker.js and gallery.css (the gallery page's style, which the demo takes) in $dist"
}

build_codecs
add_json_headers
build_package
