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
server=""
cleanup_more() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
}
source bench/dask-common.sh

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
