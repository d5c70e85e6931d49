// The Windows side of the tool: OLEAUT32, the loaded DLL's file, the
// shell's default browser, processes and private folders, and the run
// folder's removal on Ctrl-C, Ctrl-Break and a closed console.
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

#include <atomic>
#include <cstddef>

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

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessLives(unsigned long pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // No such process: the system calls the id invalid; any other refusal
  // (access denied) is a process that lives.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool lives = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return lives;
}

bool OwnedByThisUser(const std::filesystem::path& path) {
  (void)path;
  return true;
}

bool IsWritableFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

namespace {

// The folder that an interrupt removes, in a fixed buffer ("\*" and a
// file name are added to it while it is emptied).
constexpr std::size_t kHeldCapacity = 4096;
wchar_t HeldFolder[kHeldCapacity];
std::atomic<int> FolderHeld{0};
bool HandlerInstalled = false;

// Removes the files of the held folder and the folder (it holds files
// only).
void RemoveHeldFolder() {
  if (FolderHeld.exchange(0) == 0) return;
  wchar_t pattern[kHeldCapacity + 2];
  lstrcpyW(pattern, HeldFolder);
  lstrcatW(pattern, L"\\*");
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(pattern, &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      wchar_t file[kHeldCapacity + MAX_PATH + 1];
      lstrcpyW(file, HeldFolder);
      lstrcatW(file, L"\\");
      lstrcatW(file, entry.cFileName);
      DeleteFileW(file);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(HeldFolder);
}

// The console's handler, on a thread of its own while the program goes on:
// removes the held folder; FALSE lets the system's own handler end the
// program as the interrupt would have.
BOOL WINAPI RemoveOnInterrupt(DWORD event) {
  (void)event;
  RemoveHeldFolder();
  return FALSE;
}

}  // namespace

bool MakeFolderRemovedOnInterrupt(const std::filesystem::path& folder) {
  const std::wstring& text = folder.native();
  if (text.empty() || text.size() >= kHeldCapacity) return false;
  // The handler and the hold are in place before the folder exists (the
  // handler's removal of a folder not made yet does nothing).  The folder
  // takes the rights of the user's
  // own temporary folder.
  if (!HandlerInstalled) {
    HandlerInstalled = true;
    SetConsoleCtrlHandler(RemoveOnInterrupt, TRUE);
  }
  lstrcpyW(HeldFolder, text.c_str());
  FolderHeld = 1;
  if (CreateDirectoryW(folder.c_str(), nullptr) != 0) return true;
  FolderHeld = 0;
  return false;
}

void ReleaseFolderOnInterrupt() { FolderHeld = 0; }

}  // namespace torvix::tool
