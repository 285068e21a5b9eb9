#!/usr/bin/env bash
# scripts/test.sh lists its stages in --help and refuses a stage or an argument it does not know
# before running anything; the Node.js files that the sanitizer runs leave out exist.
set -uo pipefail
source_dir="$1"
script="$source_dir/scripts/test.sh"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help="$("$script" --help)" || fail "--help exits with $?"
listed="$(sed -n 's/^  \([a-z-]\+\)  .*/\1/p' <<<"$help" | tr '\n' ' ')"
[ "$listed" = "install build python node web node-install thread-safety libcxx asan tsan valgrind fuzz " ] ||
  fail "--help lists the stages '$listed'"

# arguments | the message on standard error (exit status 2, nothing run)
while IFS='|' read -r arguments message; do
  read -r -a words <<<"$arguments"
  error="$("$script" "${words[@]}" 2>&1 >/dev/null)"
  status=$?
  [ "$status" = 2 ] && [ "$error" = "$message" ] ||
    fail "test.sh $arguments: exit $status, '$error' (wanted 2, '$message')"
done <<'CASES'
--only bogus|scripts/test.sh: 'bogus' is no stage (see --help)
--only build,nope|scripts/test.sh: 'nope' is no stage (see --help)
--only build --only|scripts/test.sh: --only needs a stage (see --help)
--frobnicate|scripts/test.sh: unknown argument '--frobnicate' (see --help)
CASES

while read -r name; do
  case "$name" in '#'* | '') continue ;; esac
  [ -f "$source_dir/node/test/$name" ] || fail "node/test/not-for-sanitizers.txt: no file $name"
done <"$source_dir/node/test/not-for-sanitizers.txt"

[ "$failures" = 0 ] && echo "test.sh stages: all cases passed"
exit $((failures > 0))
