#!/bin/sh
# Tests a package as an integrator receives it: checks SHA256SUMS beside it,
# unpacks it into a fresh folder, checks its contents and that every place
# that carries the version gives the header's, and runs every command block
# of the unpacked package's own guide that is marked for this package, as the
# guide writes it, from the package's top folder.
#   tests/package/test-package.sh PACKAGE_FOLDER [WINEPREFIX]
# PACKAGE_FOLDER holds the package (torvix-*.zip or torvix-*.tar.gz) and
# SHA256SUMS, which names it; the zip's Windows programs run under wine in
# WINEPREFIX.
#
# A command block of the guide is a fenced block right after a line
#   <!-- run: zip|tarball; expect: TEXT -->
# It runs with "sh -eu" in the package's top folder and passes when it exits
# with 0 and its output (standard output and error) holds TEXT.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 PACKAGE_FOLDER [WINEPREFIX]" >&2
  exit 2
fi
packages=$(cd "$1" && pwd)
wineprefix=""
if [ $# -ge 2 ]; then
  wineprefix=$(cd "$2" && pwd)
fi
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "test-package: $*" >&2
  exit 1
}

# 1. The package that SHA256SUMS names, and its checksum.
[ -f "$packages/SHA256SUMS" ] || fail "no SHA256SUMS in $packages"
[ "$(wc -l <"$packages/SHA256SUMS")" -eq 1 ] || fail "SHA256SUMS should name one package"
package=$packages/$(sed 's/^[0-9a-f]*  //' "$packages/SHA256SUMS")
case $package in
  */torvix-*.zip) kind=zip ;;
  */torvix-*.tar.gz) kind=tarball ;;
  *) fail "SHA256SUMS names $package, not a torvix package" ;;
esac
(cd "$packages" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not hold"

# Every tool the commands use must be here: a missing one fails the test.
tools="cmake sha256sum python3"
if [ $kind = zip ]; then
  tools="$tools wine i686-w64-mingw32-gcc i686-w64-mingw32-objdump ld.lld"
else
  tools="$tools cc pkg-config readelf mcs mono"
fi
for tool in $tools; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
done

# 2. A fresh folder with the unpacked package.
work=$packages/unpacked
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$package")
top=$work/$(basename "$package" | sed 's/\.zip$//; s/\.tar\.gz$//')
[ -d "$top" ] || fail "$package has no top folder $(basename "$top")"
cd "$top"
if [ $kind = zip ]; then
  doc=doc
  top_docs=.
else
  doc=share/doc/torvix
  top_docs=$doc
fi

# 3. The contents.
expect_files() {
  for file in "$@"; do
    [ -e "$file" ] || fail "$package lacks $file"
  done
}
expect_files include/torvix.h lib/pkgconfig/torvix.pc lib/cmake/torvix/torvixConfig.cmake \
  lib/cmake/torvix/torvixConfigVersion.cmake "$top_docs/README.md" "$top_docs/LICENSE" \
  "$top_docs/CHANGELOG.md" "$doc/guide.md" "$doc/examples/panel/run" \
  "$doc/examples/c/convert_line.c" "$doc/examples/c/load_by_ordinal.c" \
  "$doc/examples/vb6/Torvix.bas" "$doc/examples/dotnet/TorvixExample.cs" \
  "$doc/examples/consumer/CMakeLists.txt" "$doc/examples/consumer/consumer.c" \
  "$doc/bindings/python/torvix.py" "$doc/bindings/python/example.py" \
  "$doc/bindings/python/pyproject.toml" "$doc/bindings/python/build_backend.py" \
  "$doc/bindings/python/tests/test_torvix.py"
grep -q "^MIT License" "$top_docs/LICENSE" || fail "LICENSE is not the MIT licence"

# 4. One version everywhere: the header's.
version=$(sed -n 's/^#define TORVIX_VERSION "\(.*\)"$/\1/p' include/torvix.h)
major=${version%%.*}
[ -n "$version" ] || fail "include/torvix.h has no TORVIX_VERSION"
agree() {
  [ "$2" = "$version" ] || fail "$1 gives version '$2', the header $version"
}
agree "the package's name" "$(basename "$top" | sed 's/^torvix-\([0-9.]*\)-.*/\1/')"
agree "torvix.pc" "$(sed -n 's/^Version: //p' lib/pkgconfig/torvix.pc)"
agree "torvixConfigVersion.cmake" \
  "$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' lib/cmake/torvix/torvixConfigVersion.cmake)"
agree "pyproject.toml" "$(sed -n 's/^version = "\(.*\)"$/\1/p' "$doc/bindings/python/pyproject.toml")"
grep -q "^## $version - " "$top_docs/CHANGELOG.md" || fail "CHANGELOG.md has no entry for $version"
grep -q "^# torvix $version " "$top_docs/README.md" || fail "README.md does not name $version"

if [ $kind = zip ]; then
  expect_files bin/torvix.dll bin/torvix.exe lib/torvix.lib lib/libtorvix.dll.a lib/torvix.def \
    lib/torvix-decorated.def
  [ -n "$wineprefix" ] || fail "the zip's programs need a wine prefix (second argument)"
  WINEPREFIX=$wineprefix
  . "$here/../../cmake/wine-env.sh"
  tool_version=$(wine bin/torvix.exe --version | tr -d '\r')
  # The oldest Windows the DLL runs on: its header and its imports.
  sh "$here/check-windows-version.sh" bin/torvix.dll || fail "torvix.dll: see above"
else
  expect_files bin/torvix "lib/libtorvix.so.$version" "lib/libtorvix.so.$major" lib/libtorvix.so
  [ -L "lib/libtorvix.so.$major" ] && [ -L lib/libtorvix.so ] ||
    fail "libtorvix.so.$major and libtorvix.so are not links"
  [ "$(readlink -f lib/libtorvix.so)" = "$(readlink -f "lib/libtorvix.so.$version")" ] ||
    fail "libtorvix.so does not lead to libtorvix.so.$version"
  readelf -d "lib/libtorvix.so.$version" | grep -q "Library soname: \[libtorvix.so.$major\]" ||
    fail "libtorvix.so.$version has no SONAME libtorvix.so.$major"
  tool_version=$(bin/torvix --version)
fi
printf '%s\n' "$tool_version" | grep -qx "torvix tool $version" ||
  fail "the tool says '$tool_version', the header $version"

# 5. The guide's command blocks for this package, each from the top folder.
blocks=$work/blocks
mkdir -p "$blocks"
awk -v kind="$kind" -v dir="$blocks" '
  /^<!-- run: / {
    line = $0
    sub(/^<!-- run: /, "", line); sub(/ -->$/, "", line)
    split(line, parts, "; expect: ")
    if (parts[1] == kind) { wanted = 1; count++; expect = parts[2] }
    next
  }
  wanted && /^```/ {
    if (inside) { inside = 0; wanted = 0; next }
    inside = 1
    printf "%s", expect > (dir "/" count ".expect")
    printf "" > (dir "/" count ".sh")
    next
  }
  inside { print >> (dir "/" count ".sh") }
' "$doc/guide.md"
ran=0
for script in "$blocks"/*.sh; do
  [ -f "$script" ] || break
  expect=$(cat "${script%.sh}.expect")
  echo "== $(basename "$package"): guide commands $(basename "$script" .sh)"
  sed 's/^/   $ /' "$script"
  if ! output=$(sh -eu "$script" 2>&1); then
    printf '%s\n' "$output" | sed 's/^/   /'
    fail "the guide's commands $script failed"
  fi
  if ! printf '%s\n' "$output" | tr -d '\r' | grep -qF -- "$expect"; then
    printf '%s\n' "$output" | sed 's/^/   /'
    fail "the guide's commands $script did not print '$expect'"
  fi
  ran=$((ran + 1))
done
[ $ran -gt 0 ] || fail "the guide has no command blocks for the $kind"

# 6. What an integrator sees when a step is missing.  The C# example that the
#    guide's commands compiled, run without the library path, names the
#    missing library (not the cleanup call after it).
if [ $kind = tarball ]; then
  [ -f TorvixExample.exe ] || fail "the guide's commands made no TorvixExample.exe"
  if output=$(env -u LD_LIBRARY_PATH mono TorvixExample.exe "N10 DRL22(10,0,2,-15)" \
                $doc/examples/panel/run 2>&1); then
    fail "the C# example ran without its library"
  fi
  printf '%s\n' "$output" | grep -q "^the torvix library was not found" ||
    { printf '%s\n' "$output"; fail "the C# example does not say that the library is missing"; }
fi
# The Windows package's CMake package refuses a 64-bit project (the host's
# compiler), since no 64-bit program can load the 32-bit DLL.
if [ $kind = zip ]; then
  if cmake -S "$doc/examples/consumer" -B "$work/consumer-64" -DCMAKE_PREFIX_PATH="$top" \
       >"$work/consumer-64.log" 2>&1; then
    fail "the CMake package of the 32-bit DLL accepts a 64-bit project"
  fi
  grep -q "version: $version (32bit)" "$work/consumer-64.log" ||
    { cat "$work/consumer-64.log"; fail "a 64-bit project fails for another reason"; }
fi
echo "== $(basename "$package"): contents, versions ($version) and $ran command blocks of the guide"
