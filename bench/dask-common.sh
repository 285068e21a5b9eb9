# Shared by bench/dask.sh and bench/dask-urls.sh, which source it after `cd` to the checkout with
# their arguments [BUILD_DIR] [VENV] [FOLDER]. It builds the tool and zvui_make_corpus in BUILD_DIR
# (build), installs the package into VENV (build/python-venv) as the README says where it is
# missing, makes the temporary folder `work`, and without a FOLDER makes one there: 192
# photographs of 3000 x 2000 pixels enlarged from the samples, each under ZVUI_DASK_COPIES names
# (5; hard links), so 960 images by default. It sets build, venv, folder (absolute), count (its
# images), workers (ZVUI_DASK_WORKERS, 4), runs (ZVUI_DASK_RUNS, 3), zvui and work, and defines
# `median`. A script that needs more cleaning up at exit defines `cleanup_more` before sourcing.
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
cleanup() {
  if declare -F cleanup_more >/dev/null; then cleanup_more; fi
  rm -rf "$work"
}
trap cleanup EXIT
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
folder="$(cd "$folder" && pwd)"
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
