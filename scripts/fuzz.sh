#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time. Fails on a crash, a leak or any other sanitizer
# report, undefined behaviour included: the fuzz build reports it and would go on.
#   scripts/fuzz.sh TARGET SECONDS WORKDIR LOG [CORPUS]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1 seconds=$2 work=$3 log=$4
shift 4
mkdir -p "$work" "$work.found"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/fuzz/ubsan.supp"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
# -close_fd_mask=2: the program's own messages (one per damaged input) stay out of the log;
# libFuzzer's and the sanitizers' reports still reach it.
"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 -close_fd_mask=2 \
  -artifact_prefix="$work.found/" "$work" "$@" >"$log" 2>&1
status=$?
if [ $status -ne 0 ] || grep -qE 'runtime error:|(ERROR|WARNING|SUMMARY): [A-Za-z]*Sanitizer' "$log"; then
  tail -n 60 "$log"
  echo "fuzzing $(basename "$target") failed (status $status); the input is kept in $work.found/"
  exit 1
fi
