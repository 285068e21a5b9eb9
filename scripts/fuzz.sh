#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each named target (default: all) for SECONDS (default 30) on its seeds in
# fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/<target>/, crashing inputs to
# build-fuzz/artifacts/<target>-crash-<hash>. Exits non-zero when a target finds a crash.
# ZVUI_FUZZ_SECONDS and ZVUI_FUZZ_WORKERS (parallel fuzzing processes per target) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${ZVUI_FUZZ_SECONDS:-30}"
workers="${ZVUI_FUZZ_WORKERS:-1}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(fuzz_decode fuzz_analyze); fi

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZVUI_FUZZ=ON -DZVUI_BUILD_TESTS=OFF -DZVUI_BUILD_TOOLS=OFF \
  -DZVUI_BUILD_BENCH=OFF
cmake --build build-fuzz -j "${ZVUI_JOBS:-$(nproc)}" --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  echo "== $target: ${seconds} s"
  mkdir -p "build-fuzz/corpus/$target"
  fork=()
  if [ "$workers" -gt 1 ]; then fork=(-fork="$workers"); fi
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/$target" "${fork[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
echo "== fuzz targets found nothing"
