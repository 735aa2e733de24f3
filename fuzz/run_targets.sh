#!/usr/bin/env bash
# fuzz/run_targets.sh BUILD_FUZZ_DIR SECONDS
# Runs every fuzz target of BUILD_FUZZ_DIR at once, one process each, for
# SECONDS, from the committed seeds (fuzz/corpus/NAME) and what earlier runs
# found (BUILD_FUZZ_DIR/work/NAME). Prints the executions of each target;
# fails when one found a crash, a leak or a sanitizer report, whose input is
# left in BUILD_FUZZ_DIR/work/findings (add it to fuzz/regressions/NAME).
set -euo pipefail
dir=$1
seconds=$2
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$dir/work
mkdir -p "$work/findings"
# The same suppressions as the sanitized test run.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:suppressions=$source_dir/../tests/sanitizer/asan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$source_dir/../tests/sanitizer/lsan.supp:print_suppressions=0

pids=()
names=()
for target in "$dir"/fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  mkdir -p "$work/$name"
  "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$name-" "$work/$name" "$source_dir/corpus/$name" \
    >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
  printf '%-16s %12s executions  %s\n' "$name" "${runs:-?}" "$status"
  [ "$status" = ok ] || { grep -m3 -E "ERROR|SUMMARY|runtime error" "$work/$name.log" || true; } | sed "s/^/    /"
done
if [ "$failed" -ne 0 ]; then
  echo "findings (inputs) in $work/findings; logs in $work/*.log" >&2
  exit 1
fi
