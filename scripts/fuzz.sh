#!/bin/sh
# Builds the libFuzzer targets (preset fuzz: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, leak detection) and runs each one for TIME
# seconds, starting from its seed corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [-j JOBS] TIME [TARGET...]
#
# -j JOBS runs up to JOBS targets at the same time (one process each;
# default 1, one after another).  Every target runs its full TIME even when
# another one has failed, so that one run reports every finding.
#
# Exits non-zero when any target reports a crash, a leak, a sanitizer
# finding, a timeout or a failed check; the input that caused it is kept as
# build/fuzz/artifacts/<target>-crash-... (or leak-, timeout-, oom-).
# Inputs the fuzzer finds go to build/fuzz/corpus/<target>/, never into the
# seed corpus of the repository.  The figures of each run (executions,
# executions per second, coverage, corpus size) are printed at the end.
# TORVIX_FUZZ_BUILD names another build folder instead of build/fuzz.
set -eu
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 [-j JOBS] TIME [TARGET...]" >&2
  exit 2
}

jobs=1
if [ "${1:-}" = "-j" ]; then
  [ $# -ge 2 ] || usage
  jobs=$2
  shift 2
fi
case $jobs in
  ''|*[!0-9]*|0) echo "JOBS must be a positive number" >&2; exit 2 ;;
esac
[ $# -ge 1 ] || usage
time_per_target=$1
shift
case $time_per_target in
  ''|*[!0-9]*) echo "TIME must be a number of seconds" >&2; exit 2 ;;
esac

# The targets that fuzz/CMakeLists.txt builds.
all_targets=$(cat fuzz/targets.txt)
targets=${*:-$all_targets}

# Absolute paths: the panel targets change their working directory to a
# temporary panel folder.
root=$(pwd)
build=${TORVIX_FUZZ_BUILD:-$root/build/fuzz}
case $build in
  /*) ;;
  *) build="$root/$build" ;;
esac
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j8 --target fuzz_all

mkdir -p "$build/artifacts" "$build/logs"

# Runs one target for TIME seconds; its log goes to logs/<target>.log and
# its exit status to logs/<target>.rc.
run_target() {
  target=$1
  work="$build/corpus/$target"
  mkdir -p "$work"
  log="$build/logs/$target.log"
  rm -f "$build/logs/$target.rc"
  # -rss_limit_mb and -timeout turn runaway memory or time into findings;
  # halt_on_error makes every sanitizer report fatal.
  status=0
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fuzz/$target" -max_total_time="$time_per_target" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/torvix.dict" \
    -artifact_prefix="$build/artifacts/$target-" \
    "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$target.rc"
}

# 1. Run the targets, JOBS at a time (a batch is waited for as a whole).
batch=0
for target in $targets; do
  echo "== $target: ${time_per_target}s"
  if [ "$jobs" -eq 1 ]; then
    run_target "$target"
  else
    run_target "$target" &
    batch=$((batch + 1))
    if [ "$batch" -ge "$jobs" ]; then
      wait
      batch=0
    fi
  fi
done
wait

# 2. Collect the outcome and the figures of every target.
failed=""
summary=""
for target in $targets; do
  log="$build/logs/$target.log"
  status=$(cat "$build/logs/$target.rc" 2>/dev/null || echo missing)
  if [ "$status" != 0 ]; then
    tail -n 60 "$log"
    echo "== $target: FAILED with status $status (log: $log)" >&2
    failed="$failed $target"
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -n 1 | sed 's/corp: //')
  summary="$summary$(printf '%-22s %10s runs %8s exec/s  cov %5s  corpus %s' \
    "$target" "$runs" "$rate" "$cov" "$corpus")
"
done
printf '%s' "$summary"
if [ -n "$failed" ]; then
  echo "== fuzz targets with findings:$failed" >&2
  exit 1
fi
echo "== all fuzz targets ran clean"
