#!/usr/bin/env bash
# Sets up, builds the optimised and the sanitizer builds, and runs every test in both.
#   KV_SKIP_SETUP=1   do not run scripts/setup.sh
#   KV_ONLY=normal|asan   run one of the two builds
#   KV_FUZZ_SECONDS=N     seconds per fuzz target (default 20; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

[ "${KV_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh

jobs=$(nproc)
only=${KV_ONLY:-all}

# Nothing in a test run may reach beyond this machine.
export KV_NET_GUARD=1
# Display tests get a virtual X server of their own.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x1280x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  fi
done

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DKV_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

if [ "$only" = all ] || [ "$only" = normal ]; then
  configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$only" = all ] || [ "$only" = asan ]; then
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DKV_SANITIZE=ON -DKV_BENCH=OFF
fi

# Fuzz targets, with clang, each for a bounded time.
fuzz_seconds=${KV_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" != 0 ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="fuzz/corpus/${name#fuzz_}"
    echo "fuzzing $name for ${fuzz_seconds}s"
    args=()
    [ -d "$corpus" ] && args+=("$corpus")
    bash scripts/fuzz.sh "$f" "$fuzz_seconds" "build-fuzz/work/$name" "build-fuzz/work/$name.log" \
      "${args[@]}" || exit 1
  done
fi

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
if [ "$only" = all ] || [ "$only" = asan ]; then
  echo "== tests: sanitizer build"
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --no-tests=error || status=1
fi
if [ "$only" = all ] || [ "$only" = normal ]; then
  echo "== tests: optimised build"
  ctest --test-dir build -j"$jobs" --output-on-failure --no-tests=error || status=1
fi
exit $status
