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

std::filesystem::path PathOf(const std::string& ansi) {
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  if (units <= 0) return std::filesystem::path();
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], units);
  wide.pop_back();  // the terminator
  return std::filesystem::path(wide);
}

std::string AnsiPath(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return "";
  std::string ansi(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &ansi[0], bytes, nullptr, nullptr);
  ansi.pop_back();  // the terminator
  return ansi;
}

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
