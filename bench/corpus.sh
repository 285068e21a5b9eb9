#!/usr/bin/env bash
# Corpus run: times `zvui analyze` over a folder of photographs against decoding alone
# (zvui_decode_only, the same decoders and nothing else), at --jobs 1 and at the machine's cores,
# and prints images per second and the ratio; then the peak memory of both on one 24-megapixel
# JPEG. Usage: bench/corpus.sh [BUILD_DIR] [FOLDER]. Without a folder it makes one: 24 photographs
# of 3000 x 2000 pixels enlarged from the samples. ZVUI_CORPUS_RUNS sets the runs (median; 5).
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
photos=(samples/ladybird.jpg samples/storm.jpg samples/yellow-flower.jpg samples/dune-grey.jpg
        samples/two-wings-rotated.jpg samples/garden.webp)
if [ -z "$folder" ]; then
  folder="$work/corpus"
  mkdir -p "$folder"
  "$make_corpus" 3000 2000 24 "$folder" "${photos[@]}"
fi
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$folder" -type f \( -iname '*.jpg' \
  -o -iname '*.jpeg' -o -iname '*.png' -o -iname '*.webp' \) -print0 | sort -z)
count="${#files[@]}"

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

echo "corpus: $count images in $folder, median of $runs runs"
printf '%-8s %18s %18s %8s\n' jobs "decode-only img/s" "zvui analyze img/s" ratio
for jobs in 1 "$cores"; do
  d="$(median "$decode" --jobs "$jobs" "${files[@]}")"
  z="$(median "$zvui" analyze --quiet --jobs "$jobs" "$folder")"
  awk -v j="$jobs" -v n="$count" -v d="$d" -v z="$z" \
    'BEGIN { printf "%-8s %18.2f %18.2f %7.2fx\n", j, n / d, n / z, z / d }'
done

big="$work/big"
mkdir -p "$big"
"$make_corpus" 6000 4000 1 "$big" samples/ladybird.jpg
echo "one 6000 x 4000 JPEG ($(stat -c %s "$big/photo-000.jpg") bytes):"
for tool in decode zvui; do
  if [ "$tool" = decode ]; then cmd=("$decode" --jobs 1 "$big/photo-000.jpg");
  else cmd=("$zvui" analyze --quiet --jobs 1 "$big/photo-000.jpg"); fi
  /usr/bin/time -v "${cmd[@]}" >/dev/null 2>"$work/time.txt" || true
  awk -v t="$tool" -F': ' '/Maximum resident set size/ {rss=$2} /Elapsed \(wall clock\)/ {wall=$2}
    END { printf "  %-7s peak RSS %7.1f MB, wall %s\n", t, rss / 1024, wall }' "$work/time.txt"
done
