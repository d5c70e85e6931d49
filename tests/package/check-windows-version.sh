#!/bin/sh
# Checks the oldest Windows that torvix.dll runs on, Windows XP (5.1): its
# header asks for no later version, and it imports nothing but functions of
# KERNEL32.dll, msvcrt.dll and OLEAUT32.dll that Windows XP has.  A function
# that is not in the list below fails the check: find out which Windows
# brought it before adding it (and change the guide's deployment chapter
# when it is later than XP).
#   tests/package/check-windows-version.sh torvix.dll
set -eu
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
status=0
for field in MajorOSystemVersion:5 MinorOSystemVersion:1 MajorSubsystemVersion:5 \
             MinorSubsystemVersion:1; do
  name=${field%%:*}
  value=$(printf '%s\n' "$dump" | awk -v name="$name" '$1 == name { print $2 }')
  if [ "$value" != "${field#*:}" ]; then
    echo "$dll: $name is '$value', not ${field#*:}" >&2
    status=1
  fi
done
# The imports as "DLL function", from the import tables.
imports=$(printf '%s\n' "$dump" | awk '
  /^The Export Tables/ { exit }
  /DLL Name:/ { dll = $3; next }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }')
# Every import of the DLL, each in Windows since Windows 2000 or earlier.
allowed=$(cat <<'LIST'
KERNEL32.dll CloseHandle CreateFileW DeleteFileW FindClose FindFirstFileW FindNextFileW
KERNEL32.dll GetFileAttributesW GetFileInformationByHandle GetFileSizeEx GetFullPathNameW
KERNEL32.dll MoveFileExW SetEndOfFile lstrcatA lstrcatW lstrcmpW lstrcpyA lstrcpyW lstrlenA
KERNEL32.dll lstrlenW
KERNEL32.dll DeleteCriticalSection EnterCriticalSection FreeLibrary GetFileAttributesA
KERNEL32.dll InitializeCriticalSectionAndSpinCount GetEnvironmentVariableA SetEnvironmentVariableA
KERNEL32.dll SetLastError GetFileAttributesExW GetSystemTimeAsFileTime
KERNEL32.dll GetFileType GetLastError GetLocalTime GetModuleHandleA GetModuleHandleW
KERNEL32.dll GetProcAddress InitializeCriticalSection IsDBCSLeadByteEx LeaveCriticalSection
KERNEL32.dll LoadLibraryA LoadLibraryW MoveFileExA MultiByteToWideChar Sleep TlsGetValue
KERNEL32.dll VirtualProtect VirtualQuery WideCharToMultiByte
msvcrt.dll __mb_cur_max _amsg_exit _errno _close _commit _filelength _get_osfhandle _initterm
msvcrt.dll _iob _lock _open _open_osfhandle _read _setmode _unlink _unlock _write abort atoi
msvcrt.dll calloc fputc free fwrite
msvcrt.dll localeconv malloc memchr memcpy memmove memset realloc setlocale strchr strerror
msvcrt.dll strcspn strlen strncmp strstr vfprintf wcslen
OLEAUT32.dll SysAllocStringLen SysFreeString
LIST
)
allowed=$(printf '%s\n' "$allowed" | awk '{ for (i = 2; i <= NF; i++) print $1, $i }')
unknown=$(printf '%s\n' "$imports" | grep -vxF "$allowed" || true)
count=$(printf '%s\n' "$imports" | grep -c . || true)
if [ -n "$unknown" ]; then
  printf '%s\n' "$unknown" | sed "s|^|$dll imports (not known to be in Windows XP): |" >&2
  status=1
fi
[ $count -gt 0 ] || { echo "$dll: no imports found" >&2; exit 1; }
[ $status -eq 0 ] && echo "$dll: Windows XP (5.1) or later, $count imports checked"
exit $status
