// The Windows side of the tool: the system ANSI code page and OLEAUT32.
#include "tool_platform.h"

// windows.h would otherwise define TORVIX_STATUS_* macros of its own, clashing with
// the library's status names; it comes before the other Windows headers.
// clang-format off
#define WIN32_NO_STATUS
#include <windows.h>
// clang-format on

#include <fcntl.h>
#include <io.h>
#include <oleauto.h>
#include <wchar.h>

namespace torvix::tool {

WideText AnsiToWide(const std::string& text) {
  const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (units <= 0) return WideText();
  WideText wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], units);
  wide.resize(static_cast<size_t>(units - 1));
  return wide;
}

std::string WideToAnsi(TorvixBstr text) {
  if (text == nullptr) return std::string();
  // Step: the text ends at its first zero unit, should the string be longer.
  const int units = static_cast<int>(wcsnlen(text, SysStringLen(text)));
  if (units == 0) return std::string();
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, units, &result[0], bytes, nullptr, nullptr);
  return result;
}

void FreeWideString(TorvixBstr text) { SysFreeString(text); }

void UseBinaryOutput(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

void UseBinaryInput(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

std::string LibraryLocation() {
  HMODULE module = GetModuleHandleA("torvix.dll");
  char path[MAX_PATH] = {};
  if (module == nullptr) return "";
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  return std::string(path, length);
}

}  // namespace torvix::tool
