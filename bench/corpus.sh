#!/usr/bin/env bash
# Corpus run: times `zvui analyze --quiet` against zvui_decode_only, which decodes each file at
# full size with the same decoders and box-filters it to 22 x 22 (the floor of the analysis).
# Usage: bench/corpus.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  the Release build to configure and build the three programs in (default: build)
#   FOLDER     a mixed folder of images, e.g. one made by bench/make-real-corpus.sh (its images/
#              subfolder is taken when there is one); without it only the photographs are timed
# Environment: ZVUI_CORPUS_RUNS, the runs of each timing (default 5; the median is printed).
# It prints, each a median of wall times over the runs:
#   1. for the mixed folder and for a folder of photographs (8 per core, at least 24, of
#      3000 x 2000 pixels, made from the samples): images per second of decode-only and of zvui,
#      both with --jobs 1, and the ratio of their times (zvui / decode-only);
#   2. zvui's scaling on each folder: images per second at --jobs 1, 2, 4, 8, ... and the
#      machine's cores, the speed-up over --jobs 1 and the efficiency (speed-up / jobs);
#   3. the peak resident memory (/usr/bin/time -v) of each on one 6000 x 4000 JPEG, and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
folder="${2:-}"
runs="${ZVUI_CORPUS_RUNS:-5}"
cores="$(nproc)"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZVUI_BUILD_TOOLS=ON -DZVUI_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$cores" --target zvui zvui_decode_only zvui_make_corpus >/dev/null
zvui="$build/tools/zvui/zvui"
decode="$build/bench/corpus/zvui_decode_only"
make_corpus="$build/bench/corpus/zvui_make_corpus"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
photos="$work/photographs"
mkdir -p "$photos"
count=$((cores * 8 > 24 ? cores * 8 : 24))
"$make_corpus" 3000 2000 "$count" "$photos" samples/ladybird.jpg samples/storm.jpg \
  samples/yellow-flower.jpg samples/dune-grey.jpg samples/two-wings-rotated.jpg samples/garden.webp

# The image files below a folder, in the order zvui takes them, into the array `files`.
list_images() {
  files=()
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$1" -type f \( -iname '*.png' \
    -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.jpe' -o -iname '*.webp' \) -print0 |
    LC_ALL=C sort -z)
}

# The median wall time in seconds of a command over the runs.
median() {
  local times=() start end
  for _ in $(seq "$runs"); do
    start="$(date +%s.%N)"
    "$@" >/dev/null 2>&1 || { echo "$0: $1 failed" >&2; exit 1; }
    end="$(date +%s.%N)"
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

echo "median of $runs runs on $cores cores;$(uptime | sed 's/.*load/ load/')"
printf '%-12s %7s %18s %18s %12s\n' folder images "decode-only img/s" "zvui -j 1 img/s" "zvui/decode"
folders=()
if [ -n "$folder" ]; then
  if [ -d "$folder/images" ]; then folder="$folder/images"; fi
  folders+=("mixed:$folder")
fi
folders+=("photographs:$photos")
declare -A single
for entry in "${folders[@]}"; do
  name="${entry%%:*}"
  path="${entry#*:}"
  list_images "$path"
  d="$(median "$decode" --jobs 1 "${files[@]}")"
  single[$name]="$(median "$zvui" analyze --quiet --jobs 1 "$path")"
  awk -v f="$name" -v n="${#files[@]}" -v d="$d" -v z="${single[$name]}" \
    'BEGIN { printf "%-12s %7d %18.2f %18.2f %11.2fx\n", f, n, n / d, n / z, z / d }'
done

steps=()
for ((jobs = 2; jobs < cores; jobs *= 2)); do steps+=("$jobs"); done
if [ "$cores" -gt 1 ]; then steps+=("$cores"); fi
for entry in "${folders[@]}"; do
  name="${entry%%:*}"
  path="${entry#*:}"
  list_images "$path"
  base="${single[$name]}"
  echo "zvui analyze --jobs N on the $name folder:"
  printf '%-6s %10s %9s %11s\n' jobs "img/s" speed-up efficiency
  awk -v n="${#files[@]}" -v z="$base" 'BEGIN { printf "%-6d %10.2f %8.2fx %11.2f\n", 1, n / z, 1, 1 }'
  for jobs in "${steps[@]}"; do
    z="$(median "$zvui" analyze --quiet --jobs "$jobs" "$path")"
    awk -v j="$jobs" -v n="${#files[@]}" -v z="$z" -v b="$base" \
      'BEGIN { printf "%-6d %10.2f %8.2fx %11.2f\n", j, n / z, b / z, b / z / j }'
  done
done

big="$work/big"
mkdir -p "$big"
"$make_corpus" 6000 4000 1 "$big" samples/ladybird.jpg
# Peak resident memory in MB of a command.
peak() {
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || echo "$0: $1 failed" >&2; } | awk -F': ' '/Maximum resident set size/ { print $2 / 1024 }'
}
d="$(peak "$decode" --jobs 1 "$big/photo-000.jpg")"
z="$(peak "$zvui" analyze --quiet --jobs 1 "$big/photo-000.jpg")"
awk -v s="$(stat -c %s "$big/photo-000.jpg")" -v d="$d" -v z="$z" 'BEGIN {
  printf "one 6000 x 4000 JPEG (%d bytes): peak RSS decode-only %.1f MB, zvui %.1f MB, ratio %.2fx\n",
    s, d, z, z / d }'
