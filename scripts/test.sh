#!/usr/bin/env bash
# The whole test suite, in stages (scripts/test.sh --help lists them); without --only, every stage
# runs in order. Any test failure, sanitizer or memcheck report, or crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=(install build python node web node-install thread-safety libcxx asan tsan valgrind fuzz)

usage() {
  cat <<'EOF'
Usage: scripts/test.sh [--only STAGE[,STAGE...]]... | --help

Runs the test suite's stages in this order; without --only, all of them.
  install        installs the packages the build needs (scripts/install-deps.sh); left out of a
                 full run when ZVUI_SKIP_INSTALL=1
  build          configures, builds and runs ctest in build/ (Release, with the Qt module of qt/
                 and its example)
  python         installs the Python package into a fresh build/python-venv/ with its page's
                 command and runs python/tests (pytest, the Dask tests included)
  node           npm ci in node/, then npm test (node --test)
  web            builds the WebAssembly package (scripts/build-web.sh), npm ci in web/, then its
                 browser tests (node --test web/test/, Debian's chromium headless)
  node-install   installs the Node.js package from another project and from the checkout, on a
                 copy (scripts/test-node-install.sh)
  thread-safety  compiles the library, the analysis service, the tool, the Python extension, the
                 Node.js addon and the tests with clang++ and its lock analysis as errors, in
                 build-thread-safety/ (ZVUI_THREAD_SAFETY)
  libcxx         builds the library, the tool and the engine's tests with clang++ and LLVM's
                 libc++ in build-libcxx/ (GoogleTest from its Debian sources), runs those tests,
                 and checks that its tool's records over samples/ and a generated folder are
                 byte for byte build/'s
  asan           the AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/ (ctest,
                 the Qt tests included), then the Python and Node.js tests against its extension
                 and addon
  tsan           the same with ThreadSanitizer, in build-tsan/
  valgrind       memcheck over the decoder tests, zvui analyze samples/ and two Qt tests
  fuzz           each fuzz target for 30 seconds (scripts/fuzz.sh)

A stage uses what earlier stages leave: python, node, web, node-install, asan, tsan and valgrind run
build/'s zvui tool, and thread-safety, asan and tsan build the addon with the node-addon-api that
node's npm ci puts in node/node_modules. The sanitizer runs leave out the Python tests marked
not_for_sanitizers and the Node.js files listed in node/test/not-for-sanitizers.txt.
ZVUI_JOBS sets the build and test parallelism (default: the number of cores).
EOF
}

selected=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --only)
      [ $# -ge 2 ] || { echo "scripts/test.sh: --only needs a stage (see --help)" >&2; exit 2; }
      IFS=, read -r -a named <<<"$2"
      for stage in "${named[@]}"; do
        [[ " ${stages[*]} " == *" $stage "* ]] ||
          { echo "scripts/test.sh: '$stage' is no stage (see --help)" >&2; exit 2; }
      done
      selected+=("${named[@]}")
      shift 2 ;;
    *) echo "scripts/test.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
if [ ${#selected[@]} -eq 0 ]; then
  selected=("${stages[@]}")
  [ "${ZVUI_SKIP_INSTALL:-0}" != 1 ] || selected=("${stages[@]:1}")
fi

jobs="${ZVUI_JOBS:-$(nproc)}"

run_suite() {
  local dir="$1"; shift
  echo "== $dir: configure, build, test"
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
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
    /usr/bin/python3 -m pytest -q -p no:cacheprovider -m 'not not_for_sanitizers' python/tests
}
# The same for the Node.js addon: a copy of the package with the sanitizer build's addon, its
# tests run by the uninstrumented node with the runtimes preloaded.
node_tests_under() {
  local dir="$1" preload package="$1/node-package" file tests=(); preload="$(sanitizer_preload $2)"
  shift 2
  echo "== node: the addon built in $dir, under its sanitizer"
  rm -rf "$package" && mkdir -p "$package/build/Release"
  cp -r node/index.js node/index.d.ts node/package.json node/test "$package/"
  ln -s "$PWD/node/node_modules" "$package/node_modules"
  cp "$dir/node/zvuiutil.node" "$package/build/Release/"
  for file in "$package"/test/*.test.js; do
    grep -qxF "$(basename "$file")" node/test/not-for-sanitizers.txt || tests+=("$file")
  done
  env "$@" LD_PRELOAD="$preload" ZVUI_REPOSITORY="$PWD" ZVUI_TOOL="$PWD/build/tools/zvui/zvui" \
    node --test "${tests[@]}"
}
# The CMake options of the sanitizer builds' addon: the headers of the node on the PATH and the
# node-addon-api that npm ci put in node/node_modules.
node_addon_options() {
  local headers; headers="$(node node/scripts/node-headers.js)"
  node_addon=(-DZVUI_BUILD_NODE=ON -DCMAKE_JS_INC="$headers"
              -DZVUI_NODE_ADDON_API_DIR="$PWD/node/node_modules/node-addon-api")
}

stage_install() {
  scripts/install-deps.sh
}
stage_build() {
  run_suite build -DCMAKE_BUILD_TYPE=Release -DZVUI_BUILD_QT=ON
}
stage_python() {
  echo "== python: install the package into build/python-venv, run its tests"
  rm -rf build/python-venv
  /usr/bin/python3 -m venv --system-site-packages build/python-venv
  CMAKE_BUILD_PARALLEL_LEVEL="$jobs" build/python-venv/bin/python -m pip install --quiet \
    --no-index --no-build-isolation ./python
  ZVUI_TOOL=build/tools/zvui/zvui build/python-venv/bin/python -m pytest -q -p no:cacheprovider \
    python/tests
}
stage_node() {
  echo "== node: install the package with npm (from its lock file), run its tests"
  (cd node && CMAKE_BUILD_PARALLEL_LEVEL="$jobs" npm ci --no-audit --no-fund &&
    ZVUI_TOOL="$PWD/../build/tools/zvui/zvui" npm test)
}
stage_web() {
  echo "== web: build the WebAssembly package, install its test tools with npm, run its tests"
  ZVUI_JOBS="$jobs" scripts/build-web.sh
  (cd web && npm ci --no-audit --no-fund && ZVUI_TOOL="$PWD/../build/tools/zvui/zvui" npm test)
}
stage_node-install() {
  ZVUI_JOBS="$jobs" scripts/test-node-install.sh build/tools/zvui/zvui
}
stage_thread-safety() {
  echo "== thread-safety: clang's lock analysis over the library, the service, the tool, the bindings, the tests"
  node_addon_options
  cmake -S . -B build-thread-safety -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZVUI_THREAD_SAFETY=ON -DZVUI_BUILD_TESTS=ON \
    -DZVUI_BUILD_BENCH=OFF -DZVUI_BUILD_PYTHON=ON -DPython_EXECUTABLE=/usr/bin/python3 \
    "${node_addon[@]}"
  cmake --build build-thread-safety -j "$jobs"
}
stage_libcxx() {
  echo "== libcxx: the engine with clang++ and libc++; its records against build/'s"
  cmake -S . -B build-libcxx -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
    -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DZVUI_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DZVUI_BUILD_BENCH=OFF
  cmake --build build-libcxx -j "$jobs" --target zvui zvuiutil_tests
  build-libcxx/tests/zvuiutil_tests --gtest_brief=1
  local generated=build-libcxx/generated folder build status
  rm -rf "$generated"
  /usr/bin/python3 tests/scripts/generated_pngs.py "$generated"
  for folder in samples "$generated"; do
    for build in build build-libcxx; do
      status=0
      "$build/tools/zvui/zvui" analyze "$folder" -q --format jsonl >"$generated.$build.jsonl" ||
        status=$?
      [ "$status" = 0 ] || { echo "libcxx: $build's zvui exits $status on $folder" >&2; return 1; }
    done
    cmp "$generated.build.jsonl" "$generated.build-libcxx.jsonl" ||
      { echo "libcxx: the records over $folder differ between the standard libraries" >&2; return 1; }
    echo "libcxx: $(wc -l <"$generated.build.jsonl") records over $folder, the same in both builds"
  done
}
stage_asan() {
  node_addon_options
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZVUI_SANITIZE=address,undefined \
    -DZVUI_BUILD_BENCH=OFF -DZVUI_BUILD_PYTHON=ON -DZVUI_BUILD_QT=ON "${node_addon[@]}"
  python_tests_under build-asan "libasan.so libubsan.so" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  node_tests_under build-asan "libasan.so libubsan.so" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}
stage_tsan() {
  node_addon_options
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVUI_SANITIZE=thread \
    -DZVUI_BUILD_BENCH=OFF -DZVUI_BUILD_PYTHON=ON -DZVUI_BUILD_QT=ON "${node_addon[@]}"
  python_tests_under build-tsan libtsan.so TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  node_tests_under build-tsan libtsan.so \
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$PWD/node/test/tsan.supp"
}
stage_valgrind() {
  echo "== valgrind: decoders on good and hostile files, the tool on the samples, the Qt interop"
  # (short superblocks: the AV1 decoder's large assembly routines exhaust memcheck's translation
  # storage otherwise)
  local memcheck=(valgrind --quiet --vex-guest-max-insns=25 --leak-check=full
                  --errors-for-leak-kinds=definite,indirect --error-exitcode=1)
  # (memcheck brings its own operator new, so the tests that fail allocations do not run here)
  "${memcheck[@]}" build/tests/zvuiutil_tests --gtest_brief=1 \
    --gtest_filter='ImageIO*:ZVPixelFrame*:-*AllocationFailures*'
  if [ -x build/tools/zvui/zvui ]; then
    "${memcheck[@]}" build/tools/zvui/zvui analyze samples/ --format jsonl >/dev/null
  fi
  # The Qt interop (every image format) and the widget presenter, a few seconds each.
  local test
  for test in ZVQtInteropTest MenuPresenterTest; do
    if [ -x "build/qt/tests/$test" ]; then
      QT_QPA_PLATFORM=offscreen "${memcheck[@]}" "build/qt/tests/$test" -silent
    fi
  done
}
stage_fuzz() {
  scripts/fuzz.sh
}

for stage in "${stages[@]}"; do
  if [[ " ${selected[*]} " == *" $stage "* ]]; then "stage_$stage"; fi
done
echo "== the stages passed: ${selected[*]}"
