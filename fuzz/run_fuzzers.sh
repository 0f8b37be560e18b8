#!/usr/bin/env bash
# Runs each fuzz target for a fixed time and fails if any of them finds
# something (a crash, a broken check, a leak, a hang or a blown memory limit).
# Usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS [JOBS]
# With FUZZ_RUNS set, each target instead runs in one process from the seed
# FUZZ_SEED (default 1) until it has run that many inputs, the committed seeds
# first (FUZZ_RUNS=1: the seeds alone, which is what CI runs), SECONDS only
# capping the time. The seeds are always the same; the new inputs after them
# depend on the order in which the file system lists the seed folders.
set -uo pipefail
build=$1
seconds=$2
jobs=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/fuzz/artifacts"

status=0
for target in format command_line; do
  # New inputs go to the build folder; the committed seeds stay as they are.
  work=$build/work/$target
  # A repeatable run starts from the committed seeds alone.
  if [ -n "${FUZZ_RUNS:-}" ]; then work=$build/work-repeatable/$target; rm -rf "$work"; fi
  mkdir -p "$work"
  log=$build/$target.log
  args=(-max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -dict="$root/fuzz/$target.dict" -artifact_prefix="$root/fuzz/artifacts/$target-")
  # Several jobs run in libFuzzer's fork mode, which drops seeds that fail
  # instead of reporting them; the committed corpus is replayed by
  # fuzz_check_test anyway, so nothing is missed.
  if [ -n "${FUZZ_RUNS:-}" ]; then
    args+=(-runs="$FUZZ_RUNS" -seed="${FUZZ_SEED:-1}")
    echo "fuzzing $target for $FUZZ_RUNS inputs from seed ${FUZZ_SEED:-1} (at most $seconds s); log in $log"
  else
    if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs"); fi
    echo "fuzzing $target for $seconds s with $jobs job(s); log in $log"
  fi
  if "$build/fuzz/${target}_fuzzer" "${args[@]}" "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+: .*time:' "$log" | tail -n 1
  else
    echo "FAILED: ${target}_fuzzer found something; the input is in fuzz/artifacts/, the report in $log:"
    grep -E 'check failed|ERROR|SUMMARY|artifact' "$log" | head -n 20
    status=1
  fi
done
exit $status
