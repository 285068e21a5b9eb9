#!/usr/bin/env bash
# URLs against local files: times zvui-dask on a local cluster of N worker processes over a folder
# of photographs given as a local folder, then as an HTTP folder on the loopback (Python's
# http.server, threaded, with a listen backlog of 128, started here), whole processes (the cluster's start included), and prints
# images per second and the ratio; it checks that both wrote the same records under their names.
# Usage: bench/dask-urls.sh [BUILD_DIR] [VENV] [FOLDER]. BUILD_DIR, VENV and the generated folder
# are as in bench/dask.sh (192 photographs of 3000 x 2000 pixels, ZVUI_DASK_COPIES names each);
# ZVUI_DASK_WORKERS sets N (4), ZVUI_DASK_RUNS the runs (median; 3).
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

work="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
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

port="$("$venv/bin/python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
# Python's threaded http.server with a listen backlog of 128: that of `python3 -m http.server`, 5,
# drops connections when the workers' fetches come at once, and each retried SYN costs a second.
/usr/bin/python3 -c '
import functools, http.server, sys
class Server(http.server.ThreadingHTTPServer):
    request_queue_size = 128
    daemon_threads = True
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments): pass
Server(("127.0.0.1", int(sys.argv[1])),
       functools.partial(Handler, directory=sys.argv[2])).serve_forever()' "$port" "$folder" &
server=$!
url="http://127.0.0.1:$port"
for _ in $(seq 100); do
  "$venv/bin/python" -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1])' "$url/" \
    2>/dev/null && break
  sleep 0.1
done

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

f="$(median "$venv/bin/zvui-dask" "$folder" -o "$work/files.jsonl" --local-workers "$workers")"
u="$(median "$venv/bin/zvui-dask" "$url/" -o "$work/urls.jsonl" --local-workers "$workers")"
sed "s|^{\"file\":\"$folder/|{\"file\":\"$url/|" "$work/files.jsonl" | cmp -s - "$work/urls.jsonl" ||
  { echo "the records differ" >&2; exit 1; }
echo "URLs against files: $count images in $folder, $workers workers, median of $runs runs" \
  "(records equal)"
awk -v n="$count" -v f="$f" -v u="$u" -v w="$workers" 'BEGIN {
  printf "  local files          %7.2f s  %7.2f img/s\n", f, n / f
  printf "  http:// on loopback  %7.2f s  %7.2f img/s\n", u, n / u
  printf "  ratio (URLs / files) %7.2fx\n", u / f }'
