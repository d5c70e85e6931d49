// The Windows side of the tool: OLEAUT32 and the loaded DLL's file.
#include "tool_platform.h"

// WIN32_NO_STATUS keeps the system's STATUS_* values out, which the tool
// does not use; windows.h comes before the other Windows headers.
// clang-format off
#define WIN32_NO_STATUS
#include <windows.h>
// clang-format on

#include <fcntl.h>
#include <io.h>
#include <oleauto.h>
#include <wchar.h>

namespace torvix::tool {

unsigned WideStringLength(TorvixBstr text) { return SysStringLen(text); }

void FreeWideString(TorvixBstr text) { SysFreeString(text); }

void UseBinaryOutput(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

void UseBinaryInput(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::string LibraryLocation() {
  HMODULE module = GetModuleHandleA("torvix.dll");
  char path[MAX_PATH] = {};
  if (module == nullptr) return "";
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  return std::string(path, length);
}

}  // namespace torvix::tool
