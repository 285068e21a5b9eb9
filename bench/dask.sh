#!/usr/bin/env bash
# Batch run: times zvui-dask on a local cluster of N worker processes against zvui analyze --jobs N
# over the same folder of photographs, whole processes (the cluster's start included), and prints
# images per second and the overhead ratio; it checks that both wrote the same bytes. Usage:
# bench/dask.sh [BUILD_DIR] [VENV] [FOLDER]. BUILD_DIR holds the tool (built here if missing);
# VENV is an environment with the package installed (made here if missing, as the README says).
# Without a folder it makes one: 192 photographs of 3000 x 2000 pixels enlarged from the samples,
# each under ZVUI_DASK_COPIES names (5; hard links), so 960 images by default: the cluster's start
# costs about half a second, which a small batch shows. ZVUI_DASK_WORKERS sets N (4),
# ZVUI_DASK_RUNS the runs (median; 3).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
venv="${2:-build/python-venv}"
folder="${3:-}"
workers="${ZVUI_DASK_WORKERS:-4}"
copies="${ZVUI_DASK_COPIES:-5}"
runs="${ZVUI_DASK_RUNS:-3}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZVUI_BUILD_TOOLS=ON -DZVUI_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zvui zvui_make_corpus >/dev/null
if [ ! -x "$venv/bin/zvui-dask" ]; then
  /usr/bin/python3 -m venv --system-site-packages "$venv"
  "$venv/bin/python" -m pip install --quiet --no-index --no-build-isolation ./python
fi
zvui="$build/tools/zvui/zvui"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -z "$folder" ]; then
  folder="$work/corpus"
  mkdir -p "$work/photos" "$folder"
  "$build/bench/corpus/zvui_make_corpus" 3000 2000 192 "$work/photos" samples/ladybird.jpg \
    samples/storm.jpg samples/yellow-flower.jpg samples/dune-grey.jpg \
    samples/two-wings-rotated.jpg samples/garden.webp >/dev/null
  for copy in $(seq "$copies"); do
    for photo in "$work/photos"/*; do ln "$photo" "$folder/$copy-$(basename "$photo")"; done
  done
fi
count="$("$venv/bin/python" -c 'import sys, zvuiutil; print(len(zvuiutil.find_images(sys.argv[1:])))' "$folder")"

# Median wall time in seconds of a command over the runs.
median() {
  local times=() start end
  for _ in $(seq "$runs"); do
    start="$(date +%s.%N)"
    "$@" >/dev/null 2>&1 || true
    end="$(date +%s.%N)"
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

z="$(median sh -c "exec '$zvui' analyze --quiet --format jsonl --jobs $workers '$folder' >'$work/zvui.jsonl'")"
d="$(median "$venv/bin/zvui-dask" "$folder" -o "$work/dask.jsonl" --local-workers "$workers")"
cmp -s "$work/zvui.jsonl" "$work/dask.jsonl" || { echo "the outputs differ" >&2; exit 1; }
echo "batch: $count images in $folder, $workers workers, median of $runs runs (outputs equal)"
awk -v n="$count" -v z="$z" -v d="$d" -v w="$workers" 'BEGIN {
  printf "  zvui analyze --jobs %s   %7.2f s  %7.2f img/s\n", w, z, n / z
  printf "  zvui-dask, %s workers     %7.2f s  %7.2f img/s\n", w, d, n / d
  printf "  overhead ratio          %7.2fx\n", d / z }'
