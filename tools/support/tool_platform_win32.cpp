// The Windows side of the tool: OLEAUT32, the loaded DLL's file, the
// shell's default browser, and the steps taken on Ctrl-C, Ctrl-Break and a
// closed console.
#include "support/interrupt_steps.h"
#include "support/tool_platform.h"

// WIN32_NO_STATUS keeps the system's STATUS_* values out, which the tool
// does not use; windows.h comes before the other Windows headers.
// clang-format off
#define WIN32_NO_STATUS
#include <windows.h>
// clang-format on

#include <fcntl.h>
#include <io.h>
#include <oleauto.h>
#include <shellapi.h>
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

const bool kReuseListeningAddress = false;

bool OpenInBrowser(const std::string& url) {
  // ShellExecute reports success with a value above 32.
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

namespace {

// The console's handler, on a thread of its own while the program goes on:
// takes the held steps; FALSE lets the system's own handler end the
// program as the interrupt would have.
BOOL WINAPI TakeSteps(DWORD event) {
  (void)event;
  TakeHeldInterruptSteps();
  return FALSE;
}

}  // namespace

void TakeInterruptStep(const InterruptStep& step) {
  if (step.move) {
    MoveFileExW(step.from, step.to, MOVEFILE_REPLACE_EXISTING);
    return;
  }
  const DWORD attributes = GetFileAttributesW(step.to);
  const DWORD notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & notAFile) == 0) DeleteFileW(step.to);
}

void InstallInterruptHandler() { SetConsoleCtrlHandler(TakeSteps, TRUE); }

}  // namespace torvix::tool
