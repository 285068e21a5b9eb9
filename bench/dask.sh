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
source bench/dask-common.sh

z="$(median sh -c "exec '$zvui' analyze --quiet --format jsonl --jobs $workers '$folder' >'$work/zvui.jsonl'")"
d="$(median "$venv/bin/zvui-dask" "$folder" -o "$work/dask.jsonl" --local-workers "$workers")"
cmp -s "$work/zvui.jsonl" "$work/dask.jsonl" || { echo "the outputs differ" >&2; exit 1; }
echo "batch: $count images in $folder, $workers workers, median of $runs runs (outputs equal)"
awk -v n="$count" -v z="$z" -v d="$d" -v w="$workers" 'BEGIN {
  printf "  zvui analyze --jobs %s   %7.2f s  %7.2f img/s\n", w, z, n / z
  printf "  zvui-dask, %s workers     %7.2f s  %7.2f img/s\n", w, d, n / d
  printf "  overhead ratio          %7.2fx\n", d / z }'
