#!/usr/bin/env bash
# Installs the library into a scratch prefix, then builds and runs the example with
# find_package(ZVUIUtil), and compiles it again through pkg-config.
set -euo pipefail
build_dir="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" > /dev/null
cmake -S "$source_dir/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$work/example" > /dev/null
"$work/example/contrast" | grep -q "contrast"
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" \
  c++ "$source_dir/examples/contrast.cpp" -o "$work/contrast-pc" \
  $(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --define-variable=prefix="$work/prefix" --cflags --libs --static zvuiutil)
"$work/contrast-pc" | grep -q "contrast"
echo "package consumer builds and runs"
