#!/usr/bin/env bash
# The installed package, static and shared, works for a consumer. The build under test is installed
# into a scratch prefix, and a library-only build of the other kind is made, installed into another
# and then moved: the package must hold wherever it lies. Against each, the examples are built with
# find_package(ZVUIUtil) and with pkg-config (the consumer chooses -std=c++20) and run, the image
# example on a sample and on a missing file. The
# shared library must carry its SONAME and export none of the internal helpers, and the installed
# headers must compile without any header that is not installed. Where the build under test has
# the analysis service, a consumer of ZVUIUtil::zvuiservice gets the tool's record of the sample.
set -euo pipefail
build_dir="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sample="$source_dir/samples/ladybird.jpg"
expected="light background #8BA657
text             #040601
secondary text   #050503"

if grep -q '^BUILD_SHARED_LIBS:BOOL=ON$' "$build_dir/CMakeCache.txt"; then other=OFF; else other=ON; fi
cmake -S "$source_dir" -B "$work/other" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS="$other" \
  -DZVUI_BUILD_TESTS=OFF -DZVUI_BUILD_TOOLS=OFF -DZVUI_BUILD_BENCH=OFF > /dev/null
cmake --build "$work/other" -j "${ZVUI_JOBS:-4}" > /dev/null
cmake --install "$build_dir" --prefix "$work/prefix-build" > /dev/null
cmake --install "$work/other" --prefix "$work/installed-other" > /dev/null
mv "$work/installed-other" "$work/prefix-other"

# The examples' output: the colours of the sample, and the error path.
check_examples() {
  local analyze="$1" contrast="$2"
  [ "$("$analyze" "$sample")" = "$expected" ]
  if "$analyze" "$work/missing.png" 2> "$work/stderr"; then exit 1; fi
  grep -q "^analyze: cannot read $work/missing.png: " "$work/stderr"
  "$contrast" | grep -q "contrast"
}

for prefix in "$work/prefix-build" "$work/prefix-other"; do
  if [ -e "$prefix/lib/libzvuiutil.so" ]; then
    readelf -d "$prefix/lib/libzvuiutil.so" | grep -q 'SONAME.*\[libzvuiutil\.so\.0\]'
    if nm -D --defined-only -C "$prefix/lib/libzvuiutil.so" |
      grep -E 'zvimageio::|zvdrawing::|ImageAnalyzerDetail::'; then
      echo "the shared library exports internal helpers" >&2
      exit 1
    fi
    pc_static=()
    rpath=(-Wl,-rpath,"$prefix/lib")
  else
    pc_static=(--static)
    rpath=()
  fi
  cmake -S "$source_dir/examples" -B "$prefix-examples" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$prefix-examples" -j 2 > /dev/null
  check_examples "$prefix-examples/analyze" "$prefix-examples/contrast"

  pc=(env PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config)
  [ "$("${pc[@]}" --variable=includedir zvuiutil)" -ef "$prefix/include" ]
  [ "$("${pc[@]}" --variable=libdir zvuiutil)" -ef "$prefix/lib" ]
  for example in analyze contrast; do
    # shellcheck disable=SC2046 # pkg-config prints separate flags
    c++ -std=c++20 $("${pc[@]}" --cflags zvuiutil) "$source_dir/examples/$example.cpp" \
      -o "$prefix-$example" $("${pc[@]}" "${pc_static[@]}" --libs zvuiutil) "${rpath[@]}"
  done
  check_examples "$prefix-analyze" "$prefix-contrast"
done

# The installed headers need no header that is not installed (the Qt ones are checked below).
for header in $(cd "$work/prefix-build/include" && find ZVUIUtil -path ZVUIUtil/Qt -prune -o -name '*.h' -print); do
  echo "#include <$header>"
done > "$work/headers.cpp"
c++ -std=c++20 -fsyntax-only -I"$work/prefix-build/include" "$work/headers.cpp"
# The analysis service, installed with a build that has it, gives a consumer the tool's record.
if [ -e "$build_dir/tools/zvui/zvui" ]; then
  mkdir -p "$work/service-consumer"
  cat > "$work/service-consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(ServiceConsumer LANGUAGES CXX)
find_package(ZVUIUtil REQUIRED)
add_executable(record record.cpp)
target_link_libraries(record PRIVATE ZVUIUtil::zvuiservice)
CMAKE
  cat > "$work/service-consumer/record.cpp" <<'CPP'
#include <ZVUIService/ImageAnalysis.h>
#include <ZVUIService/Report.h>

#include <cstdio>

int main(int, char** argv) {
    const zvui::ImageReport report = zvui::analyzeImageFile(argv[1], {});
    std::puts(zvui::reportToJsonText(report, 0, -1).c_str());
}
CPP
  cmake -S "$work/service-consumer" -B "$work/service-consumer/build" \
    -DCMAKE_PREFIX_PATH="$work/prefix-build" -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$work/service-consumer/build" > /dev/null
  [ "$("$work/service-consumer/build/record" "$sample")" = \
    "$("$build_dir/tools/zvui/zvui" analyze "$sample" --format jsonl)" ]
  for header in $(cd "$work/prefix-build/include" && find ZVUIService -name '*.h'); do
    echo "#include <$header>"
  done > "$work/service-headers.cpp"
  # nor the JSON library the service writes its records with: a stand-in for it that refuses to
  # compile comes first on the include path.
  mkdir -p "$work/no-json/nlohmann"
  echo '#error "nlohmann/json is not needed by the installed headers"' \
    > "$work/no-json/nlohmann/json.hpp"
  c++ -std=c++20 -fsyntax-only -I"$work/no-json" -I"$work/prefix-build/include" \
    "$work/service-headers.cpp"
fi
# The Qt component, installed with a build that has it: find_package(ZVUIUtil COMPONENTS Qt) gives
# ZVUIUtil::zvuiutil_qt, and the installed QML module gives the tool's record of the sample.
if [ -e "$work/prefix-build/lib/cmake/ZVUIUtil/ZVUIUtilQtTargets.cmake" ]; then
  mkdir -p "$work/qt-consumer"
  cat > "$work/qt-consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(QtConsumer LANGUAGES CXX)
find_package(ZVUIUtil REQUIRED COMPONENTS Qt)
find_package(Qt6 REQUIRED COMPONENTS Qml)
add_executable(qt-record qt-record.cpp)
target_link_libraries(qt-record PRIVATE ZVUIUtil::zvuiutil_qt Qt6::Qml)
CMAKE
  cat > "$work/qt-consumer/qt-record.cpp" <<'CPP'
#include <ZVUIUtil/Qt/ZVQt.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <cstdio>

// The record ImageColors gives for the file, once its analysis has ended.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (!ZVQt::imageFromQImage(QImage(argv[1]))) return 1;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import ZVUIUtil\nImageColors {}", QUrl());
    QObject* colors = component.create();
    if (!colors) return 1;
    QObject::connect(colors, SIGNAL(statusChanged()), &app, SLOT(quit()));
    colors->setProperty("source", QUrl::fromLocalFile(argv[1]));
    while (colors->property("status").toInt() < 2) app.exec();
    std::puts(colors->property("record").toString().toUtf8().constData());
}
CPP
  cmake -S "$work/qt-consumer" -B "$work/qt-consumer/build" \
    -DCMAKE_PREFIX_PATH="$work/prefix-build" -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$work/qt-consumer/build" > /dev/null
  [ "$(QT_QPA_PLATFORM=offscreen QML_IMPORT_PATH="$work/prefix-build/lib/qml" \
      "$work/qt-consumer/build/qt-record" "$sample")" = \
    "$("$build_dir/tools/zvui/zvui" analyze "$sample" --format jsonl)" ]
  for header in $(cd "$work/prefix-build/include" && find ZVUIUtil/Qt -name '*.h'); do
    echo "#include <$header>"
  done > "$work/qt-headers.cpp"
  # shellcheck disable=SC2046 # pkg-config prints separate flags
  c++ -std=c++20 -fPIC -fsyntax-only -I"$work/prefix-build/include" \
    $(pkg-config --cflags Qt6Widgets Qt6Quick) "$work/qt-headers.cpp"
fi
echo "package consumer builds and runs, static and shared"
