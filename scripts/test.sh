#!/usr/bin/env bash
# Installs what the build needs, then configures, builds and runs the whole test suite three times:
# in the normal build, in the AddressSanitizer + UndefinedBehaviorSanitizer build, and in the
# ThreadSanitizer build (which covers the tests that use the library from several threads at once).
# After the normal build the Python package is installed into a fresh environment with the
# README's command, and its tests (pytest, the Dask ones included) run against that build's tool;
# the sanitizer builds also build the extension and run its tests under their sanitizer. The
# Node.js package is installed with npm from its lock file, and its tests (node --test) run
# against the same tool; it is also installed from another project and from the checkout, on a copy
# (scripts/test-node-install.sh); the sanitizer builds build its addon too and run its tests under
# them.
# Then Valgrind's memcheck runs the decoder tests (hostile files included) and the tool over the
# samples (uninitialised reads and leaks), and each fuzz target runs for 30 seconds
# (scripts/fuzz.sh). Any sanitizer or memcheck report, or a crash, fails the run.
# ZVUI_SKIP_INSTALL=1 skips the package installation; ZVUI_JOBS sets the build parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${ZVUI_SKIP_INSTALL:-0}" != 1 ]; then
  scripts/install-deps.sh
fi

jobs="${ZVUI_JOBS:-$(nproc)}"

run_suite() {
  local dir="$1"; shift
  echo "== $dir: configure, build, test"
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build -DCMAKE_BUILD_TYPE=Release
echo "== python: install the package into build/python-venv, run its tests"
rm -rf build/python-venv
/usr/bin/python3 -m venv --system-site-packages build/python-venv
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" build/python-venv/bin/python -m pip install --quiet \
  --no-index --no-build-isolation ./python
ZVUI_TOOL=build/tools/zvui/zvui build/python-venv/bin/python -m pytest -q -p no:cacheprovider \
  python/tests
echo "== node: install the package with npm (from its lock file), run its tests"
(cd node && CMAKE_BUILD_PARALLEL_LEVEL="$jobs" npm ci --no-audit --no-fund &&
  ZVUI_TOOL="$PWD/../build/tools/zvui/zvui" npm test)
ZVUI_JOBS="$jobs" scripts/test-node-install.sh build/tools/zvui/zvui
# The paths of the named sanitizer runtimes, for LD_PRELOAD.
sanitizer_preload() {
  local runtime preload=""
  for runtime in "$@"; do preload="$preload $(c++ -print-file-name="$runtime")"; done
  echo "${preload# }"
}
# The extension's own tests against a sanitizer build's module: Debian's interpreter is not
# instrumented, so the runtimes are preloaded; the leaks it reports are the interpreter's.
python_tests_under() {
  local dir="$1" preload; preload="$(sanitizer_preload $2)"; shift 2
  echo "== python: the extension built in $dir, under its sanitizer"
  rm -rf "$dir/python-package" && mkdir -p "$dir/python-package"
  cp -r python/zvuiutil "$dir/python-package/"
  cp "$dir"/python/_zvuiutil*.so "$dir/python-package/zvuiutil/"
  env "$@" LD_PRELOAD="$preload" PYTHONPATH="$dir/python-package" ZVUI_TOOL=build/tools/zvui/zvui \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests/test_records.py \
    python/tests/test_arrays.py python/tests/test_errors.py python/tests/test_analyze_many.py \
    python/tests/test_color.py
}
# The same for the Node.js addon: a copy of the package with the sanitizer build's addon, its
# tests run by the uninstrumented node with the runtimes preloaded.
node_tests_under() {
  local dir="$1" preload package="$1/node-package"; preload="$(sanitizer_preload $2)"; shift 2
  echo "== node: the addon built in $dir, under its sanitizer"
  rm -rf "$package" && mkdir -p "$package/build/Release"
  cp -r node/index.js node/index.d.ts node/package.json node/test "$package/"
  ln -s "$PWD/node/node_modules" "$package/node_modules"
  cp "$dir/node/zvuiutil.node" "$package/build/Release/"
  env "$@" LD_PRELOAD="$preload" ZVUI_REPOSITORY="$PWD" ZVUI_TOOL="$PWD/build/tools/zvui/zvui" \
    node --test "$package/test/records.test.js" "$package/test/errors.test.js" \
    "$package/test/eventloop.test.js" "$package/test/workers.test.js" \
    "$package/test/detach.test.js"
}
# The sanitizer builds build the addon with the headers npm ci put in node/node_modules.
node_addon=(-DZVUI_BUILD_NODE=ON -DCMAKE_JS_INC=/usr/include/node
            -DZVUI_NODE_ADDON_API_DIR="$PWD/node/node_modules/node-addon-api")
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZVUI_SANITIZE=address,undefined -DZVUI_BUILD_BENCH=OFF \
  -DZVUI_BUILD_PYTHON=ON "${node_addon[@]}"
python_tests_under build-asan "libasan.so libubsan.so" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
node_tests_under build-asan "libasan.so libubsan.so" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVUI_SANITIZE=thread -DZVUI_BUILD_BENCH=OFF \
  -DZVUI_BUILD_PYTHON=ON "${node_addon[@]}"
python_tests_under build-tsan libtsan.so TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
node_tests_under build-tsan libtsan.so \
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$PWD/node/test/tsan.supp"
echo "== valgrind: decoders on good and hostile files, the tool on the samples"
# (short superblocks: the AV1 decoder's large assembly routines exhaust memcheck's translation
# storage otherwise)
memcheck=(valgrind --quiet --vex-guest-max-insns=25 --leak-check=full
          --errors-for-leak-kinds=definite,indirect --error-exitcode=1)
# (memcheck brings its own operator new, so the tests that fail allocations do not run here)
"${memcheck[@]}" build/tests/zvuiutil_tests --gtest_brief=1 \
  --gtest_filter='ImageIO*:-*AllocationFailures*'
if [ -x build/tools/zvui/zvui ]; then
  "${memcheck[@]}" build/tools/zvui/zvui analyze samples/ --format jsonl >/dev/null
fi
scripts/fuzz.sh
echo "== all test suites and fuzz runs passed"
