// The Windows side of the tool: OLEAUT32, the loaded DLL's file, the
// shell's default browser, and the steps taken on Ctrl-C, Ctrl-Break and a
// closed console.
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

// Room for one path of a held step, its terminator included.
constexpr std::size_t kStepPathCapacity = 4096;

// One step held for an interrupt, in fixed buffers: the console's handler
// runs on a thread of its own while the program goes on.
struct InterruptStep {
  volatile LONG held;
  bool move;  // true: move from -> to; false: remove to
  wchar_t from[kStepPathCapacity];
  wchar_t to[kStepPathCapacity];
};

constexpr int kInterruptSlots = 4;
InterruptStep InterruptSteps[kInterruptSlots];
volatile LONG HandlerInstalled = 0;

// Takes the held steps, newest first; FALSE lets the system's own handler
// end the program as the interrupt would have.
BOOL WINAPI TakeSteps(DWORD event) {
  (void)event;
  for (int slot = kInterruptSlots - 1; slot >= 0; --slot) {
    InterruptStep& step = InterruptSteps[slot];
    if (InterlockedExchange(&step.held, 0) == 0) continue;
    if (step.move) {
      MoveFileExW(step.from, step.to, MOVEFILE_REPLACE_EXISTING);
    } else {
      const DWORD attributes = GetFileAttributesW(step.to);
      const DWORD notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & notAFile) == 0)
        DeleteFileW(step.to);
    }
  }
  return FALSE;
}

// Copies text into buffer; false when it does not fit whole.
bool CopyPath(const std::wstring& text, wchar_t (&buffer)[kStepPathCapacity]) {
  if (text.empty() || text.size() >= sizeof buffer / sizeof buffer[0]) return false;
  wmemcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

int HoldStep(bool move, const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int slot = 0; slot < kInterruptSlots; ++slot) {
    InterruptStep& step = InterruptSteps[slot];
    if (step.held) continue;
    if ((move && !CopyPath(from.wstring(), step.from)) || !CopyPath(to.wstring(), step.to))
      return -1;
    step.move = move;
    if (InterlockedExchange(&HandlerInstalled, 1) == 0) SetConsoleCtrlHandler(TakeSteps, TRUE);
    InterlockedExchange(&step.held, 1);
    return slot;
  }
  return -1;
}

}  // namespace

int HoldMoveOnInterrupt(const std::filesystem::path& from, const std::filesystem::path& to) {
  return HoldStep(true, from, to);
}

int HoldRemoveOnInterrupt(const std::filesystem::path& file) { return HoldStep(false, {}, file); }

void WithdrawInterruptStep(int handle) {
  if (handle >= 0 && handle < kInterruptSlots) InterlockedExchange(&InterruptSteps[handle].held, 0);
}

}  // namespace torvix::tool
