#!/usr/bin/env bash
# Corpus run: times `zvui analyze --quiet` against zvui_decode_only, which decodes each file at
# full size with the same decoders and box-filters it to 22 x 22 (the floor of the analysis), and
# prints each figure with its goal.
# Usage: bench/corpus.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  the Release build to configure and build the three programs in (default: build)
#   FOLDER     a mixed folder of images, e.g. one made by bench/make-real-corpus.sh (its images/
#              subfolder is taken when there is one); without it only the photographs are timed
# Environment: ZVUI_CORPUS_RUNS, the runs of each timing (default 5; the median is printed).
# Two commands compared are paired: run in turn, A B A B ..., the ratio taken pair by pair and its
# median printed, so that a drift of the machine's speed moves both sides of a ratio alike. It
# prints, each a median of wall times over the runs:
#   1. for the mixed folder and for a folder of photographs (8 per core, at least 24, of
#      3000 x 2000 pixels, made from the samples): images per second of decode-only and of zvui,
#      both with --jobs 1, and the ratio of their times (zvui / decode-only; goal at most 1.05),
#      and the ratio to decode-only --stream (rows filtered as the codecs give them, no frame);
#   2. one small image (samples/ladybird.jpg, 800 x 500) in one zvui process against one
#      decode-only process (goal at most 1.5), and `zvui --version` (goal under 3 ms);
#   3. the five images of the mixed folder whose zvui process takes longest against their own
#      decode-only process (one run each to rank them all, then the ten slowest again, paired),
#      and, where the build has zvui_per_image, its five worst ratios within one process;
#   4. zvui's scaling on each folder: images per second at --jobs 1, 2, 4, 8, ... and the
#      machine's cores, the speed-up over --jobs 1 and the efficiency (speed-up / jobs; goal at
#      least 0.8);
#   5. the peak resident memory (/usr/bin/time -v) of one image: a 6000 x 4000 baseline JPEG
#      (zvui's goal under 32 MB) and the largest progressive JPEG of the mixed folder (by bytes),
#      against decode-only with and without --stream.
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
small=samples/ladybird.jpg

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

# The wall time in seconds of one run of a command.
wall() {
  local start="$EPOCHREALTIME"
  "$@" >/dev/null 2>&1 || { echo "$0: $1 failed" >&2; exit 1; }
  local end="$EPOCHREALTIME"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# The median of its arguments.
middle() {
  printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

# The median wall time in seconds of a command over the runs.
median() {
  local times=()
  for _ in $(seq "$runs"); do times+=("$(wall "$@")"); done
  middle "${times[@]}"
}

# Paired runs of A and B (`paired N A... --vs B...`): one run of each unmeasured, then N pairs
# A B; prints the median time of A, that of B and the median of the pairs' ratios A / B.
paired() {
  local n="$1" a=() b=() side=a
  shift
  for arg; do
    if [ "$arg" = --vs ]; then side=b; elif [ "$side" = a ]; then a+=("$arg"); else b+=("$arg"); fi
  done
  wall "${a[@]}" >/dev/null
  wall "${b[@]}" >/dev/null
  local ta=() tb=() ratios=() x y
  for _ in $(seq "$n"); do
    x="$(wall "${a[@]}")"
    y="$(wall "${b[@]}")"
    ta+=("$x")
    tb+=("$y")
    ratios+=("$(awk -v x="$x" -v y="$y" 'BEGIN { print x / y }')")
  done
  echo "$(middle "${ta[@]}") $(middle "${tb[@]}") $(middle "${ratios[@]}")"
}

# "met" or "missed": whether a figure is at most (le) or at least (ge) its goal.
verdict() {
  awk -v v="$1" -v op="$2" -v g="$3" \
    'BEGIN { ok = op == "le" ? v <= g : op == "lt" ? v < g : v >= g; print ok ? "met" : "missed" }'
}

echo "median of $runs runs on $cores cores;$(uptime | sed 's/.*load/ load/')"
printf '%-12s %7s %18s %18s %12s %14s\n' folder images "decode-only img/s" "zvui -j 1 img/s" \
  "zvui/decode" "zvui/streamed"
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
  read -r z d ratio < <(paired "$runs" "$zvui" analyze --quiet --jobs 1 "$path" \
    --vs "$decode" --jobs 1 "${files[@]}")
  read -r _ _ streamed < <(paired "$runs" "$zvui" analyze --quiet --jobs 1 "$path" \
    --vs "$decode" --jobs 1 --stream "${files[@]}")
  single[$name]="$z"
  awk -v f="$name" -v n="${#files[@]}" -v d="$d" -v z="$z" -v r="$ratio" -v s="$streamed" \
    -v v="$(verdict "$ratio" le 1.05)" \
    'BEGIN { printf "%-12s %7d %18.2f %18.2f %11.2fx %13.2fx  (goal zvui/decode <= 1.05: %s)\n",
             f, n, n / d, n / z, r, s, v }'
done

pairs=$((runs * 10 > 20 ? runs * 10 : 20))
read -r z d ratio < <(paired "$pairs" "$zvui" analyze --quiet "$small" --vs "$decode" --jobs 1 "$small")
awk -v z="$z" -v d="$d" -v r="$ratio" -v v="$(verdict "$ratio" le 1.5)" 'BEGIN {
  printf "one small image (%s), one process each: zvui %.1f ms, decode-only %.1f ms, ratio %.2fx (goal <= 1.5: %s)\n",
    "'"$small"'", z * 1000, d * 1000, r, v }'
version="$(for _ in $(seq "$pairs"); do wall "$zvui" --version; done | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
awk -v t="$version" -v v="$(verdict "$version" lt 0.003)" \
  'BEGIN { printf "zvui --version: %.1f ms (median of %d; goal < 3 ms: %s)\n", t * 1000, '"$pairs"', v }'

if [ -n "$folder" ]; then
  list_images "$folder"
  ranking="$work/ranking"
  for f in "${files[@]}"; do
    read -r z d ratio < <(paired 1 "$zvui" analyze --quiet "$f" --vs "$decode" --jobs 1 "$f")
    echo "$ratio $f"
  done | sort -gr | head -n 10 >"$ranking"
  echo "the five images of the mixed folder with the largest ratio of zvui's process to decode-only's:"
  printf '%10s %10s %8s  %s\n' "zvui ms" "decode ms" ratio image
  while read -r _ f; do
    read -r z d ratio < <(paired "$runs" "$zvui" analyze --quiet "$f" --vs "$decode" --jobs 1 "$f")
    awk -v z="$z" -v d="$d" -v r="$ratio" -v f="${f#"$folder"/}" \
      'BEGIN { printf "%10.1f %10.1f %7.2fx  %s\n", z * 1000, d * 1000, r, f }'
  done <"$ranking" | sort -k3 -gr | head -n 5
  # The same in one process, without the process start, where the build has the program for it.
  if [ -f bench/PerImageRatio.cpp ]; then
    cmake --build "$build" -j "$cores" --target zvui_per_image >/dev/null
    echo "the same, image by image in one process (zvui_per_image, best of $runs runs):"
    "$build/bench/zvui_per_image" --runs "$runs" --worst 5 "$folder"
  fi
fi

steps=()
for ((jobs = 2; jobs < cores; jobs *= 2)); do steps+=("$jobs"); done
if [ "$cores" -gt 1 ]; then steps+=("$cores"); fi
for entry in "${folders[@]}"; do
  name="${entry%%:*}"
  path="${entry#*:}"
  list_images "$path"
  base="${single[$name]}"
  echo "zvui analyze --jobs N on the $name folder (goal: efficiency >= 0.8):"
  printf '%-6s %10s %9s %11s\n' jobs "img/s" speed-up efficiency
  awk -v n="${#files[@]}" -v z="$base" 'BEGIN { printf "%-6d %10.2f %8.2fx %11.2f\n", 1, n / z, 1, 1 }'
  for jobs in "${steps[@]}"; do
    z="$(median "$zvui" analyze --quiet --jobs "$jobs" "$path")"
    efficiency="$(awk -v j="$jobs" -v z="$z" -v b="$base" 'BEGIN { print b / z / j }')"
    awk -v j="$jobs" -v n="${#files[@]}" -v z="$z" -v b="$base" -v e="$efficiency" \
      -v v="$(verdict "$efficiency" ge 0.8)" \
      'BEGIN { printf "%-6d %10.2f %8.2fx %11.2f %s\n", j, n / z, b / z, e, v }'
  done
done

big="$work/big"
mkdir -p "$big"
"$make_corpus" 6000 4000 1 "$big" samples/ladybird.jpg
# Peak resident memory in MB of a command.
peak() {
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || echo "$0: $1 failed" >&2; } | awk -F': ' '/Maximum resident set size/ { print $2 / 1024 }'
}
# The peak memory of zvui on one file against decode-only, streamed and not.
peaks() {
  local z d s
  z="$(peak "$zvui" analyze --quiet --jobs 1 "$2")"
  d="$(peak "$decode" --jobs 1 "$2")"
  s="$(peak "$decode" --jobs 1 --stream "$2")"
  awk -v what="$1" -v b="$(stat -c %s "$2")" -v z="$z" -v d="$d" -v s="$s" -v goal="${3:-}" 'BEGIN {
    printf "%s (%d bytes): peak RSS zvui %.1f MB, decode-only %.1f MB, streamed %.1f MB; zvui/decode %.2fx, zvui/streamed %.2fx",
      what, b, z, d, s, z / d, z / s
    if (goal != "") printf " (goal zvui < %d MB: %s)", goal, z < goal ? "met" : "missed"
    printf "\n" }'
}
peaks "one 6000 x 4000 baseline JPEG" "$big/photo-000.jpg" 32
if [ -n "$folder" ]; then
  # A progressive JPEG has the marker FF C2 (SOF2), which entropy-coded data never holds.
  largest="$(list_images "$folder"; for f in "${files[@]}"; do
    case "$f" in *.jpg | *.jpeg | *.JPG | *.JPEG) ;; *) continue ;; esac
    if LC_ALL=C grep -qaP '\xff\xc2' "$f"; then echo "$(stat -c %s "$f") $f"; fi
  done | sort -n | tail -n 1 | cut -d' ' -f2-)"
  if [ -n "$largest" ]; then peaks "the largest progressive JPEG, ${largest#"$folder"/}" "$largest"; fi
fi
