#!/bin/sh
# Tests a package as an integrator and a distribution receive it: checks
# SHA256SUMS beside it, unpacks it and its debug archive into a fresh folder,
# checks its contents, that every place that carries the version gives the
# header's, the line ends, the guide's links, the third-party notices, the
# debug files, the hardening, the minimum system, the manual page and the
# completion, and runs every command block of the unpacked package's own
# guide that is marked for this package, as the guide writes it, from the
# package's top folder.
#   tests/package/test-package.sh [--rebuild PRESET] PACKAGE_FOLDER [WINEPREFIX]
# PACKAGE_FOLDER holds the package (torvix-*.zip or torvix-*.tar.gz), its
# debug archive (the same name with -debug) and SHA256SUMS, which names both;
# the zip's Windows programs run under wine in WINEPREFIX.  With --rebuild,
# the source tree this script belongs to is copied into another folder and
# built and packaged there once more with PRESET (the preset that made the
# package, without its tests), and both packages and debug archives must be
# the same, byte for byte.
#
# A command block of the guide is a fenced block right after a line
#   <!-- run: zip|tarball; expect: TEXT -->
# It runs with "sh -eu" in the package's top folder and passes when it exits
# with 0 and its output (standard output and error) holds TEXT.
set -eu
rebuild=""
if [ $# -ge 2 ] && [ "$1" = --rebuild ]; then
  rebuild=$2
  shift 2
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 [--rebuild PRESET] PACKAGE_FOLDER [WINEPREFIX]" >&2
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

# 1. The package and its debug archive that SHA256SUMS names, and their
#    checksums.
[ -f "$packages/SHA256SUMS" ] || fail "no SHA256SUMS in $packages"
[ "$(wc -l <"$packages/SHA256SUMS")" -eq 2 ] ||
  fail "SHA256SUMS should name the package and its debug archive"
package=$packages/$(sed 's/^[0-9a-f]*  //' "$packages/SHA256SUMS" | grep -v -- '-debug\.' | head -1)
case $package in
  */torvix-*.zip) kind=zip debug_archive=${package%.zip}-debug.zip ;;
  */torvix-*.tar.gz) kind=tarball debug_archive=${package%.tar.gz}-debug.tar.gz ;;
  *) fail "SHA256SUMS names $package, not a torvix package" ;;
esac
grep -q "  $(basename "$debug_archive")\$" "$packages/SHA256SUMS" ||
  fail "SHA256SUMS does not name the debug archive $(basename "$debug_archive")"
(cd "$packages" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not hold"

# Every tool the commands use must be here: a missing one fails the test.
tools="cmake sha256sum python3 cmp"
if [ $kind = zip ]; then
  tools="$tools wine i686-w64-mingw32-gcc i686-w64-mingw32-objdump i686-w64-mingw32-addr2line ld.lld"
else
  tools="$tools cc pkg-config readelf nm addr2line mcs mono groff bash"
fi
for tool in $tools; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
done

# 2. A fresh folder with the unpacked package.
work=$packages/unpacked
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$package")
debug_work=$packages/unpacked-debug
rm -rf "$debug_work"
mkdir -p "$debug_work"
(cd "$debug_work" && cmake -E tar xf "$debug_archive")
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
expect_files "$top_docs/THIRD-PARTY-NOTICES.txt" "$doc/workbench.png"

# 4. One version everywhere: the header's.
version=$(tr -d '\r' <include/torvix.h | sed -n 's/^#define TORVIX_VERSION "\(.*\)"$/\1/p')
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

# 4b. The package README's five calls compile as written, with only what
#     the snippet includes (the snippet's statements inside a main; the wide
#     line it leaves to the reader declared before them).
snippet=$work/readme_snippet.c
tr -d '\r' <"$top_docs/README.md" | awk '
  /^```c$/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside && /^#/ { print; next }
  inside { body = body "  " $0 "\n" }
  END { printf "int main(void) {\n  static const TorvixWideChar wideLine[] = {0x4e, 0};\n%s  return 0;\n}\n", body }
' >"$snippet"
if [ $kind = zip ]; then
  compiler=i686-w64-mingw32-gcc
else
  compiler=cc
fi
$compiler -std=c99 -Wall -Werror -Iinclude -fsyntax-only "$snippet" ||
  fail "the README's five calls do not compile as written ($snippet)"

# 5. Line ends: in the zip every text file for Windows tools (documents,
#    header, export lists, C, C# and VB6/VBA sources) ends its lines with
#    CR LF - the VB6 and VBA editors refuse a module with LF alone -; in the
#    tarball the same files end them with LF.
python3 - "$kind" <<'EOF' || fail "line ends: see above"
import pathlib, sys
kind = sys.argv[1]
names = ("*.md", "*.txt", "*.bas", "*.cs", "*.c", "*.h", "*.def")
files = {p for n in names for p in pathlib.Path(".").rglob(n)}
files |= set(pathlib.Path(".").rglob("LICENSE"))
files = sorted(p for p in files if "examples/panel" not in p.as_posix())
bad = []
for path in files:
    data = path.read_bytes()
    lf, crlf = data.count(b"\n"), data.count(b"\r\n")
    if kind == "zip" and (lf == 0 or crlf != lf):
        bad.append(f"{path}: {lf - crlf} of {lf} lines without CR LF")
    if kind == "tarball" and crlf:
        bad.append(f"{path}: {crlf} lines with CR LF")
for line in bad:
    print("test-package:", line, file=sys.stderr)
if not any(p.name == "Torvix.bas" for p in files):
    bad.append("no Torvix.bas")
print(f"line ends of {len(files)} text files checked")
sys.exit(1 if bad else 0)
EOF

# 6. The shipped guide's links lead to files of the unpacked package (and a
#    "#part" to a heading of the file), and every file of the source tree it
#    names (docs/, bench/, scripts/, tools/, ...) that the package lacks is
#    named as part of the source tree.
python3 - "$doc/guide.md" <<'EOF' || fail "the guide's links: see above"
import pathlib, re, sys
guide = pathlib.Path(sys.argv[1])
def slugs(path):
    found, seen = set(), {}
    for heading in re.findall(r"^#{1,6} +(.+?) *$", path.read_text(encoding="utf-8"), re.M):
        slug = "".join(c for c in heading.lower() if c.isalnum() or c in " -_").replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found
text = guide.read_text(encoding="utf-8")
text_without_code = re.sub(r"^```.*?^```", "", text, flags=re.M | re.S)
bad, links = [], 0
for target in re.findall(r"\]\(([^)\s]+)\)", text_without_code):
    if re.match(r"[a-z]+:", target):
        continue
    links += 1
    name, _, part = target.partition("#")
    path = guide.parent / name if name else guide
    if not path.is_file():
        bad.append(f"links to {target}, which the package does not hold")
    elif part and path.suffix == ".md" and part not in slugs(path):
        bad.append(f"links to {target}, a heading that {path.name} does not have")
top = pathlib.Path(".")
for match in re.finditer(r"`((?:docs|bench|scripts|tools|src|tests|fuzz|cmake)/[^`\s]*)`", text):
    name = match.group(1)
    if any((base / name).exists() for base in (top, guide.parent, top / "lib")):
        continue
    before = re.sub(r"\s+", " ", text[max(0, match.start() - 120):match.start()])
    if "source tree" not in before:
        bad.append(f"names {name}, which the package lacks, without saying it is in the source tree")
for line in bad:
    print(f"test-package: {guide}: {line}", file=sys.stderr)
print(f"{links} links of the guide resolved in the package")
sys.exit(1 if bad else 0)
EOF

# 7. The third-party notices: each component that the package's binaries
#    carry has its section with its licence's text.
components="CLI11|Redistributions in binary form must reproduce
Boost.Asio-Beast|Boost Software License - Version 1.0
nlohmann-json|Permission is hereby granted"
if [ $kind = zip ]; then
  components="$components
GCC-runtime|GCC RUNTIME LIBRARY EXCEPTION
mingw-w64-runtime|winpthreads"
fi
notices=$work/notices.txt
tr -d '\r' <"$top_docs/THIRD-PARTY-NOTICES.txt" >"$notices"
printf '%s\n' "$components" | while IFS='|' read -r name phrase; do
  awk -v name="$name" '
    /^=+$/ { rule++; next }
    rule % 2 == 1 && $0 == name { inside = 1; next }
    rule % 2 == 1 && $0 !~ /^  / { inside = 0 }
    inside { print }' "$notices" | grep -qF -- "$phrase" ||
    fail "THIRD-PARTY-NOTICES.txt has no notice of $name with '$phrase'"
done

# 8. Debug files: each binary is stripped and names its debug file, which
#    the debug archive holds below BIN/.debug; unpacked over the package, the
#    debug file gives addr2line a source line for the binary's code.
if [ $kind = zip ]; then
  binaries="bin/torvix.dll bin/torvix.exe"
  prefix=i686-w64-mingw32-
else
  binaries="lib/libtorvix.so.$version bin/torvix"
  prefix=""
fi
debug_top=$debug_work/$(basename "$top")
for binary in $binaries; do
  debug_file=$(dirname "$binary")/.debug/$(basename "$binary").debug
  [ -f "$debug_top/$debug_file" ] || fail "the debug archive lacks $debug_file"
  ! ${prefix}objdump -h "$binary" | grep -q '\.debug_info' || fail "$binary is not stripped"
  ${prefix}objdump -s -j .gnu_debuglink "$binary" 2>/dev/null | grep '^ [0-9a-f]\{4,\} ' |
    grep -qF "$(basename "$binary" | cut -c1-8)" ||
    fail "$binary has no .gnu_debuglink to its debug file"
  if [ $kind = tarball ]; then
    id=$(readelf -n "$binary" 2>/dev/null | sed -n 's/.*Build ID: //p')
    [ -n "$id" ] &&
      [ "$id" = "$(readelf -n "$debug_top/$debug_file" 2>/dev/null | sed -n 's/.*Build ID: //p')" ] ||
      fail "$binary and $debug_file have different build ids"
  fi
done
cp -R "$debug_top/." .
for binary in $binaries; do
  case $binary in
    *.dll)
      dump=$(${prefix}objdump -p "$binary")
      base=$(printf '%s\n' "$dump" | awk '$1 == "ImageBase" { print $2 }')
      rva=$(printf '%s\n' "$dump" | sed -n 's/.*+base\[ *2\] *\([0-9a-f]*\) Export RVA.*/\1/p')
      address=$(printf '%x' $((0x$base + 0x$rva))) ;;
    *.so.*) address=$(nm -D "$binary" | awk '$3 ~ /^SetCycleForWizard(@|$)/ { print $1 }') ;;
    *) address=$(${prefix}nm -C "$(dirname "$binary")/.debug/$(basename "$binary").debug" |
                   awk '/ torvix::tool::ToolMain\(/ { print $1; exit }') ;;
  esac
  [ -n "$address" ] || fail "no address of a function of $binary found"
  where=$(${prefix}addr2line -e "$binary" "0x$address")
  case $where in
    */src/interface/exports.cpp:[0-9]* | */tools/main.cpp:[0-9]*) ;;
    *) fail "addr2line finds no source line for $binary at 0x$address through its debug file: $where" ;;
  esac
done

# 9. Hardening and the oldest system the binaries run on.  Linux: stack
#    protector, _FORTIFY_SOURCE, full RELRO, immediate binding, a PIE tool,
#    no executable stack, as Debian builds; and the glibc and C++ library
#    versions the package README names are the highest the binaries need.
#    Windows: ASLR (with relocations) and DEP for both binaries.
if [ $kind = tarball ]; then
  for binary in $binaries; do
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "$binary has no RELRO"
    readelf -d "$binary" | grep -Eq 'FLAGS.*(BIND_NOW| NOW)' || fail "$binary has no BIND_NOW"
    readelf -lW "$binary" | grep GNU_STACK | grep -q 'RW ' || fail "$binary has an executable stack"
    nm -D "$binary" | grep -q ' U __stack_chk_fail' || fail "$binary has no stack protector"
    nm -D "$binary" | grep -Eq ' U __[a-z]+_chk(@|$)' || fail "$binary has no _FORTIFY_SOURCE checks"
  done
  readelf -h bin/torvix | grep -q 'Type: *DYN' || fail "bin/torvix is not position-independent"
  needs() {
    nm -D --with-symbol-versions "$2" | grep -o "$1_[0-9.]*" | sort -uV | tail -1 | sed "s/^$1_//"
  }
  library_glibc=$(needs GLIBC "lib/libtorvix.so.$version")
  tool_glibc=$(needs GLIBC bin/torvix)
  tool_glibcxx=$(needs GLIBCXX bin/torvix)
  readme=$(tr '\n' ' ' <"$top_docs/README.md")
  for claim in "glibc $library_glibc or later for \`libtorvix.so\`" "needs glibc $tool_glibc" \
               "GLIBCXX_$tool_glibcxx"; do
    printf '%s\n' "$readme" | grep -qF -- "$claim" ||
      fail "README.md does not say '$claim' (nm -D --with-symbol-versions)"
  done
  echo "hardened as Debian builds; glibc $library_glibc (library), $tool_glibc and GLIBCXX_$tool_glibcxx (tool)"
else
  for binary in $binaries; do
    dump=$(i686-w64-mingw32-objdump -p "$binary")
    for flag in DYNAMIC_BASE NX_COMPAT; do
      printf '%s\n' "$dump" | grep -q "^[[:space:]]*$flag\$" || fail "$binary lacks $flag"
    done
    i686-w64-mingw32-objdump -h "$binary" | grep -q ' \.reloc ' || fail "$binary has no relocations for ASLR"
  done
fi

# 10. The manual page and the bash completion (tarball): the page renders
#     without a warning and names every command and option of the tool's
#     help; the completion offers them, the fixed choices, the cycle names
#     of the panel and check's rule ids.
if [ $kind = tarball ]; then
  page=share/man/man1/torvix.1
  completion=share/bash-completion/completions/torvix
  expect_files "$page" "$completion"
  warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { printf '%s\n' "$warnings"; fail "$page: groff -ww warns"; }
  for section in "EXIT STATUS" ENVIRONMENT FILES COMMANDS; do
    grep -q "^\.SH \"*$section" "$page" || fail "$page has no section $section"
  done
  help_options() { sed -n 's/^ \{1,\}\(-[-A-Za-z0-9,]*\).*/\1/p' | tr ',' '\n'; }
  commands=$(bin/torvix help | sed -n '/^Subcommands:/,/^$/s/^ \{1,\}\([a-z][a-z0-9-]*\) .*/\1/p')
  [ -n "$commands" ] || fail "torvix help lists no commands"
  for command in $commands; do
    grep -q "^\.SS \"$command[ \"]" "$page" || fail "$page has no subsection for the command $command"
    for option in $(bin/torvix help "$command" | help_options); do
      grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$page" ||
        fail "$page does not name $command's option $option"
    done
  done
  for option in $(bin/torvix --help | help_options); do
    grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$page" || fail "$page does not name $option"
  done
  PATH=$PWD/bin:$PATH bash -c '
    . "$1"; panel=$2; commands=$3
    complete_words() {
      COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _torvix
      printf "%s\n" "${COMPREPLY[*]}"
    }
    check() {
      expected=$1; shift
      got=$(complete_words "$@")
      case " $got " in
        *" $expected "*) ;;
        *) echo "test-package: completing \"$*\" gives \"$got\", not $expected" >&2; exit 1 ;;
      esac
    }
    [ "$(complete_words torvix "")" = "$(echo $commands)" ] ||
      { echo "test-package: completing torvix does not give the commands $commands" >&2; exit 1; }
    check --file torvix convert --
    check --select torvix check --s
    check sarif torvix check --format ""
    check DRL21 torvix --panel "$panel" show D
    check PKT33 torvix show --panel "$panel" P
    check explain torvix help ex
    check T104 torvix rules T10
    check T104,T201 torvix check --select T104,T20
  ' sh "$completion" "$doc/examples/panel" "$commands" || fail "$completion: see above"
  echo "$page and $completion: every command and option of the tool"
fi

# 11. The guide's command blocks for this package, each from the top folder.
blocks=$work/blocks
mkdir -p "$blocks"
awk -v kind="$kind" -v dir="$blocks" '
  { sub(/\r$/, "") }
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

# 12. What an integrator sees when a step is missing.  The C# example that the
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

# 13. Reproducible (with --rebuild): the same sources, copied into another
#     folder and built there once more with the same preset and the last
#     commit's time, give the same package and debug archive, byte for byte.
if [ -n "$rebuild" ]; then
  source_tree=$(cd "$here/../.." && pwd)
  copy=$packages/rebuild/torvix-source
  rm -rf "$packages/rebuild"
  mkdir -p "$copy"
  echo "== $(basename "$package"): built once more in $copy"
  (cd "$source_tree" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
     tar --null -T - -cf -) | tar -xf - -C "$copy"
  epoch=$(git -C "$source_tree" log -1 --format=%ct)
  log=$packages/rebuild/build.log
  if ! (cd "$copy" && export SOURCE_DATE_EPOCH=$epoch &&
        cmake --preset "$rebuild" -DTORVIX_BUILD_TESTS=OFF &&
        cmake --build --preset "$rebuild" && cpack --preset "$rebuild") >"$log" 2>&1; then
    tail -30 "$log"
    fail "the second build with preset $rebuild failed (see $log)"
  fi
  again=$copy/build/$rebuild/packages
  for file in "$package" "$debug_archive"; do
    if ! cmp -s "$file" "$again/$(basename "$file")"; then
      # Which files differ, unpacked.
      for side in first second; do
        mkdir -p "$packages/rebuild/$side"
      done
      (cd "$packages/rebuild/first" && cmake -E tar xf "$file")
      (cd "$packages/rebuild/second" && cmake -E tar xf "$again/$(basename "$file")")
      diff -rq "$packages/rebuild/first" "$packages/rebuild/second" >&2 || true
      fail "$(basename "$file") differs when built in another folder ($again)"
    fi
  done
  cmp -s "$packages/SHA256SUMS" "$again/SHA256SUMS" || fail "SHA256SUMS differs in another folder"
  rm -rf "$packages/rebuild"
  echo "== $(basename "$package"): the same, byte for byte, when built in another folder"
fi
