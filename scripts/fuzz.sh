#!/bin/sh
# Builds the libFuzzer targets (preset fuzz: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, leak detection) and runs each one for TIME
# seconds, starting from its seed corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh TIME [TARGET...]
#
# Exits non-zero as soon as a target reports a crash, a leak, a sanitizer
# finding or a failed check; the input that caused it is kept as
# build/fuzz/artifacts/<target>-crash-... (or leak-, timeout-, oom-).
# Inputs the fuzzer finds go to build/fuzz/corpus/<target>/, never into the
# seed corpus of the repository.  The figures of each run (executions,
# executions per second) are printed at the end.
set -eu
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: $0 TIME [TARGET...]" >&2
  exit 2
fi
time_per_target=$1
shift
case $time_per_target in
  ''|*[!0-9]*) echo "TIME must be a number of seconds" >&2; exit 2 ;;
esac

all_targets="fuzz_line_reader fuzz_ini_value fuzz_def_count fuzz_reference_block
fuzz_line_analysis fuzz_cycle_input fuzz_panel"
targets=${*:-$all_targets}

# Absolute paths: the panel targets change their working directory to a
# temporary panel folder.
root=$(pwd)
build="$root/build/fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p "$build/artifacts" "$build/logs"
summary=""
for target in $targets; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  log="$build/logs/$target.log"
  echo "== $target: ${time_per_target}s"
  # -rss_limit_mb and -timeout turn runaway memory or time into findings;
  # halt_on_error makes every sanitizer report fatal.
  if ! ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1 \
       UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       "$build/fuzz/$target" -max_total_time="$time_per_target" -timeout=20 \
       -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/torvix.dict" \
       -artifact_prefix="$build/artifacts/$target-" \
       "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "== $target: FAILED (log: $log)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
  summary="$summary$(printf '%-22s %10s runs %8s exec/s  cov %s' "$target" "$runs" "$rate" "$cov")
"
done
echo "== all fuzz targets ran clean"
printf '%s' "$summary"
