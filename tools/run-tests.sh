#!/usr/bin/env bash
# Builds everything and runs the whole test suite (starts its own Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELVANE_BUILD_TESTS=ON -DSKELVANE_BUILD_BENCH=ON
cmake --build build-test -j"$(nproc)"
# The Release build that tools/setup.sh installs (its optimiser warns where the others do not).
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DSKELVANE_BUILD_TESTS=OFF -DSKELVANE_BUILD_BENCH=OFF
cmake --build build-release -j"$(nproc)"
# The editor's window tests again under AddressSanitizer and UBSan (opening and closing, input, the laid-out
# editor with its rebuilds while a menu or an entry is open, the frame clock stopping inside its own
# callback, what the controls may still use while the plug-in goes).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELVANE_SANITIZE=ON -DSKELVANE_BUILD_TESTS=ON \
  -DSKELVANE_BUILD_BENCH=OFF
cmake --build build-asan -j"$(nproc)" --target linux_editor_view_tests linux_editor_input_tests \
  linux_editor_layout_tests linux_preset_window_tests linux_frame_clock_tests editor_layout_tests \
  editor_plugin_tests
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
for t in linux/linux_editor_view_tests linux/linux_editor_input_tests linux/linux_editor_layout_tests \
  linux/linux_preset_window_tests linux/linux_frame_clock_tests editor/editor_layout_tests editor/editor_plugin_tests; do
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions=tests/linux/lsan.supp \
    build-asan/tests/$t --gtest_brief=1
done
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
# The fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan), each for a few seconds from its seeds.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELVANE_FUZZ=ON \
  -DSKELVANE_BUILD_TESTS=OFF -DSKELVANE_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$(nproc)" --target fuzzers
tools/run-fuzzers.sh 5
