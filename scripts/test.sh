#!/usr/bin/env bash
# Sets up, builds the optimised and the sanitizer builds, and runs every test in both.
#   KV_SKIP_SETUP=1   do not run scripts/setup.sh
#   KV_ONLY=normal|asan   run one of the two builds
#   KV_FUZZ_SECONDS=N     seconds per fuzz target (default 20; 0 skips fuzzing)
# The last line sums up both builds' suites and the fuzzing; the status is 0 only when all passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

[ "${KV_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh

# As many tests at once as the build's jobs (KV_JOBS), else one per core.
jobs=${KV_JOBS:-$(nproc)}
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

if [ "$only" = all ] || [ "$only" = normal ]; then
  bash scripts/build.sh normal
fi
if [ "$only" = all ] || [ "$only" = asan ]; then
  bash scripts/build.sh asan
fi

# Fuzz targets, with clang, each for a bounded time.
fuzz_seconds=${KV_FUZZ_SECONDS:-20}
fuzz_run=0 fuzz_failed=0
status=0
if [ "$fuzz_seconds" != 0 ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  bash scripts/build.sh fuzz
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="fuzz/corpus/${name#fuzz_}"
    echo "fuzzing $name for ${fuzz_seconds}s"
    args=()
    [ -d "$corpus" ] && args+=("$corpus")
    fuzz_run=$((fuzz_run + 1))
    bash scripts/fuzz.sh "$f" "$fuzz_seconds" "build-fuzz/work/$name" "build-fuzz/work/$name.log" \
      "${args[@]}" || { fuzz_failed=$((fuzz_failed + 1)); status=1; }
  done
fi

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Runs one build's suite; prints "N passed, M failed" from ctest's own count, for the summary.
summary=()
run_suite() {
  local what=$1 dir=$2 log counts rc=0
  log=$(mktemp)
  echo "== tests: $what"
  # pipefail: rc is ctest's status
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error 2>&1 | tee "$log" || rc=$?
  [ "$rc" = 0 ] || status=1
  counts=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\2 \1/p' "$log" | tail -1)
  if [ -n "$counts" ]; then
    set -- $counts
    summary+=("$what $(($1 - $2)) passed, $2 failed")
  else
    summary+=("$what did not run")
    status=1
  fi
  rm -f "$log"
}
if [ "$only" = all ] || [ "$only" = asan ]; then run_suite "sanitizer build" build-asan; fi
if [ "$only" = all ] || [ "$only" = normal ]; then run_suite "optimised build" build; fi
if [ "$fuzz_run" = 0 ]; then
  summary+=("fuzzing skipped")
else
  summary+=("fuzzing $fuzz_run targets run for ${fuzz_seconds}s each, $fuzz_failed failed")
fi
summary_line=$(printf '%s; ' "${summary[@]}")
echo "== summary: ${summary_line%; }"
exit $status
