#!/bin/sh
# Times the library of this worktree against that of the baseline commit
# (bench/baseline-commit) in one run, on both builds: the Linux library
# and the DLL under wine.  Both are built in Release below build/compare
# (the baseline from the repository's history, once per commit), loaded
# side by side under their own file names and run interleaved; the report
# gives each operation's median ratio new/old with its verdict (more than
# 10 % slower is NOT met), then the current build's targets.
#
#   bench/compare.sh [--host | --win32] [torvix_compare options...]
#
# --host or --win32 runs one build only.  The other options go to
# torvix_compare (--shapes=n1000,n10000 --rounds=9 --sample-time=0.03
# --filter=genref).  TORVIX_BASELINE=COMMIT replaces the commit of
# bench/baseline-commit.  The reports are also written to
# build/compare/report-host.txt and build/compare/report-win32.txt.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/compare
builds="host win32"
case ${1:-} in
  --host) builds=host; shift ;;
  --win32) builds=win32; shift ;;
esac
# The options of torvix_compare (none holds a blank).
options="$*"

commit=${TORVIX_BASELINE:-$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/bench/baseline-commit" | head -n 1 | tr -d '[:space:]')}
commit=$(git -C "$root" rev-parse --short=12 "$commit^{commit}")
base=$out/baseline-$commit
mkdir -p "$out"
export TMPDIR=${TMPDIR:-/tmp}

# One run at a time per worktree: the builds and the panels are shared.
exec 9>"$out/.lock"
if ! flock -n 9; then
  echo "compare.sh: another comparison runs in this worktree; waiting" >&2
  flock 9
fi

jobs=8
log=$out/build.log
: >"$log"

# configure SOURCE BINARY [arguments...]
configure() {
  src=$1 bin=$2
  shift 2
  cmake -S "$src" -B "$bin" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DTORVIX_SANITIZE=OFF -DTORVIX_BUILD_TESTS=OFF -DTORVIX_BUILD_TOOLS=OFF "$@" >>"$log" 2>&1 ||
    { echo "compare.sh: configuring $bin failed (see $log)" >&2; exit 1; }
}

# build BINARY TARGET...
build() {
  bin=$1
  shift
  cmake --build "$bin" -j "$jobs" --target "$@" >>"$log" 2>&1 ||
    { echo "compare.sh: building $bin failed (see $log)" >&2; exit 1; }
}

if [ ! -f "$base/src/CMakeLists.txt" ]; then
  echo "compare.sh: unpacking the baseline $commit into $base/src" >&2
  rm -rf "$base/src"
  mkdir -p "$base/src"
  git -C "$root" archive "$commit" | tar -x -C "$base/src"
fi

for b in $builds; do
  start=$(date +%s)
  echo "compare.sh: building $b (current sources and baseline $commit)" >&2
  case $b in
    host)
      [ -f "$base/$b/CMakeCache.txt" ] || configure "$base/src" "$base/$b" \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
      configure "$root" "$out/$b" -DTORVIX_BUILD_BENCH=ON \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
      ;;
    win32)
      [ -f "$base/$b/CMakeCache.txt" ] || configure "$base/src" "$base/$b" \
        -DCMAKE_TOOLCHAIN_FILE="$base/src/cmake/mingw-i686.cmake"
      configure "$root" "$out/$b" -DTORVIX_BUILD_BENCH=ON \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
      ;;
  esac
  build "$base/$b" torvix
  build "$out/$b" torvix torvix_compare

  run=$out/$b/bench
  report=$out/report-$b.txt
  echo "compare.sh: built in $(($(date +%s) - start)) s; running ($b)" >&2
  start=$(date +%s)
  case $b in
    host)
      cp "$(readlink -f "$out/host/libtorvix.so")" "$run/libtorvix-new.so"
      cp "$(readlink -f "$base/host/libtorvix.so")" "$run/libtorvix-baseline.so"
      set -- "$run/torvix_compare" --new="$run/libtorvix-new.so" \
        --old="$run/libtorvix-baseline.so"
      ;;
    win32)
      cp "$out/win32/torvix.dll" "$run/torvix-new.dll"
      cp "$base/win32/torvix.dll" "$run/torvix-baseline.dll"
      WINEPREFIX=$out/wineprefix
      . "$root/cmake/wine-env.sh"
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "compare.sh: creating the wine prefix $WINEPREFIX" >&2
        wineboot --init >>"$log" 2>&1
        wineserver --wait >>"$log" 2>&1 || true
      fi
      set -- wine "$run/torvix_compare.exe" --new=torvix-new.dll --old=torvix-baseline.dll
      ;;
  esac
  {
    echo "torvix_compare ($b): $(git -C "$root" describe --always --dirty) against $commit"
    echo
  } >"$report"
  # shellcheck disable=SC2086
  (cd "$run" && "$@" $options) 2>&1 | tee -a "$report"
  echo "compare.sh: $b ran in $(($(date +%s) - start)) s; report in $report" >&2
done
