// Working folder, the run's own folder and the library's trace of one run.
#include "support/session.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "config/search_order.h"
#include "panel/panel_config.h"
#include "platform/platform.h"
#include "support/file_text.h"
#include "support/tool_platform.h"
#include "text/file_io.h"
#include "trace/trace.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// The folder the tool was started in, before WorkingFolder changed it.
fs::path CallerFolder;

// The start of every run folder's name; the process id and 16 hexadecimal
// digits follow, separated by "-".
const char kRunFolderPrefix[] = "torvix-";
constexpr std::size_t kRandomDigits = 16;
// The run's trace file in its folder.
const char kRunTraceName[] = "trace.com";

// Folders a panel's programs and configuration live in, in the order they
// are taken as the working folder.
const char* const kWorkingFolders[] = {"run", "user", "oem", "add_on", "veltra", "kov2"};

// True when path is a folder itself, not a link to one.
bool IsRealFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

// The working folder for panel: see WorkingFolder; "" when it has none.
fs::path ChooseWorkingFolder(const fs::path& panel) {
  for (const char* name : kWorkingFolders) {
    if (IsRealFolder(panel / name)) return panel / name;
  }
  std::error_code error;
  fs::path first;
  for (fs::directory_iterator it(panel, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    if (IsRealFolder(it->path()) && (first.empty() || it->path().filename() < first.filename()))
      first = it->path();
  }
  return first;
}

// The run's own folder, made on first use and removed when the program
// ends (its destructor runs after main returns or exit()).
class RunFolder {
 public:
  ~RunFolder() { Remove(); }

  // The folder, made now if it is not there yet; "" when it cannot be made.
  const fs::path& Get() {
    if (!path_.empty() || failed_) return path_;
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    for (int attempt = 0; !error && attempt < 8; ++attempt) {
      unsigned char random[kRandomDigits / 2];
      if (!platform::RandomBytes(random, sizeof random)) break;
      std::string name = kRunFolderPrefix + std::to_string(CurrentProcessId()) + "-";
      for (unsigned char byte : random) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        name += digits;
      }
      const fs::path folder = temporary / name;
      if (!MakeFolderRemovedOnInterrupt(folder)) continue;
      path_ = folder;
      return path_;
    }
    failed_ = true;
    return path_;
  }

  // The folder when it has been made, else "".
  const fs::path& Current() const { return path_; }

  void Remove() {
    if (path_.empty()) return;
    // The folder goes first, then the interrupt's hold on it: a signal
    // meanwhile removes what is left.
    std::error_code error;
    fs::remove_all(path_, error);
    ReleaseFolderOnInterrupt();
    path_.clear();
  }

 private:
  fs::path path_;
  bool failed_ = false;
};

RunFolder TheRunFolder;

// Live TraceSessions that want the trace.
int WantedTraces = 0;
// What the library's trace setting was last set to ("\n": not yet set).
std::string TraceSetting = "\n";

// The run folder's process id when name is a run folder's name ("torvix-",
// digits, "-", 16 hexadecimal digits), else 0.
unsigned long RunFolderOwner(const std::string& name) {
  const std::string prefix = kRunFolderPrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::size_t dash = name.find('-', prefix.size());
  if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 10 ||
      name.size() != dash + 1 + kRandomDigits)
    return 0;
  unsigned long owner = 0;
  for (std::size_t i = prefix.size(); i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    owner = owner * 10 + static_cast<unsigned long>(name[i] - '0');
  }
  for (std::size_t i = dash + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  }
  return owner;
}

// The panel's trace file as the library names it from the data root, read
// again only when one of the dh.ini files it comes from appears, goes or
// changes (their modification times are compared on every call: far less
// than reading them, and the tool converts thousands of lines).
class PanelTracePath {
 public:
  // The path ("" when the data root does not read or the path does not
  // fit: the library traces nowhere then).
  const std::string& Get() {
    bool same = filled_;
    for (int position = 0; position < kFolderCount; ++position) {
      std::error_code missing;
      const fs::file_time_type time = fs::last_write_time(DhIni(position), missing);
      const Stamp stamp{!missing, missing ? fs::file_time_type() : time};
      if (!filled_ || stamps_[position] != stamp) same = false;
      stamps_[position] = stamp;
    }
    if (same) return path_;
    filled_ = true;
    path_.clear();
    char root[kDataRootCapacity] = {};
    bool found = false;
    if (ReadDataRootFiles(root, &found) != TORVIX_STATUS_OK) return path_;
    char path[kTracePathCapacity];
    if (BuildTracePath(root, path)) path_ = path;
    return path_;
  }

 private:
  struct Stamp {
    bool exists = false;
    fs::file_time_type time;
    bool operator!=(const Stamp& other) const {
      return exists != other.exists || time != other.time;
    }
  };
  // The dh.ini of the folder at position, from the working folder.
  const fs::path& DhIni(int position) {
    if (dhIni_[position].empty())
      dhIni_[position] = PathOf(PortablePath(SearchPath(position, "dh.ini")));
    return dhIni_[position];
  }

  bool filled_ = false;
  Stamp stamps_[kFolderCount];
  fs::path dhIni_[kFolderCount];
  std::string path_;
};

PanelTracePath ThePanelTracePath;

// True when the library would trace into the panel's trace file now: the
// data root reads, the path fits, a regular file reached without a link
// stands there, and it can be written.
bool PanelTraceFileExists() {
  const std::string& path = ThePanelTracePath.Get();
  if (path.empty()) return false;
  const fs::path file = PathOf(PortablePath(path));
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
  if (FileExists(path.c_str(), LinkRule::kRefuse) == -1) return false;
  return IsWritableFile(file);
}

// Creates the empty file path, new (nothing that stands there is opened).
bool CreateEmptyFile(const fs::path& path) {
  const platform::FileAccess create{false, true, true, false, false, true, true};
  const int descriptor = platform::OpenDescriptor(AnsiPath(path).c_str(), create);
  if (descriptor < 0) return false;
  platform::CloseDescriptor(descriptor);
  return true;
}

// Points the library's trace at value ("" switches it off).
void SetTrace(const std::string& value) {
  if (value == TraceSetting) return;
  if (platform::SetEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, value.c_str()) == 0)
    TraceSetting = value;
}

}  // namespace

WorkingFolder::WorkingFolder(const std::string& panel) {
  std::error_code error;
  CallerFolder = fs::current_path(error);
  if (panel.empty()) return;
  const fs::path folder = PathOf(panel);
  if (!fs::is_directory(folder, error)) {
    ok_ = false;
    error_ = fs::exists(folder, error) ? "--panel " + panel + " is a file, not a folder"
                                       : "panel folder " + panel + " does not exist";
    return;
  }
  const fs::path working = ChooseWorkingFolder(fs::absolute(folder, error));
  if (working.empty()) {
    ok_ = false;
    error_ = "panel folder " + panel +
             " holds no folder to work from (user, oem, add_on, veltra, kov2); the library "
             "reads them as ..\\user and so on";
    return;
  }
  previous_ = fs::current_path(error);
  fs::current_path(working, error);
  if (error) {
    ok_ = false;
    error_ = "cannot work in " + AnsiPath(working) + ": " + error.message();
    previous_.clear();
  }
}

WorkingFolder::~WorkingFolder() {
  std::error_code error;
  if (!previous_.empty()) fs::current_path(previous_, error);
}

fs::path RunFile(const std::string& name) {
  const fs::path& folder = TheRunFolder.Get();
  return folder.empty() ? fs::path() : folder / name;
}

bool MakeRunFolder() { return !TheRunFolder.Get().empty(); }

void SweepRunFolders() {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return;
  // A folder under this process's own id is of an earlier process that had
  // the id (this run's own folder aside): that one has ended.
  const unsigned long self = CurrentProcessId();
  const fs::path own = TheRunFolder.Current();
  for (fs::directory_iterator it(temporary, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const unsigned long owner = RunFolderOwner(AnsiPath(it->path().filename()));
    if (owner == 0 || it->path() == own || !IsRealFolder(it->path()) ||
        !OwnedByThisUser(it->path()) || (owner != self && ProcessLives(owner)))
      continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

void PrepareLibraryTrace() {
  if (WantedTraces == 0 && !PanelTraceFileExists()) {
    SetTrace("");
    return;
  }
  // The run's trace file must exist for the library to write it.
  const fs::path file = RunFile(kRunTraceName);
  std::error_code error;
  if (file.empty() || (!fs::exists(file, error) && !CreateEmptyFile(file))) {
    SetTrace("");
    return;
  }
  SetTrace(AnsiPath(file));
}

TraceSession::TraceSession(bool enabled) : enabled_(enabled) {
  if (enabled_) ++WantedTraces;
}

TraceSession::~TraceSession() {
  if (enabled_) --WantedTraces;
}

std::string TraceSession::Current() const {
  std::string text;
  if (!enabled_) return text;
  const fs::path file = RunFile(kRunTraceName);
  if (!file.empty()) ReadFileText(AnsiPath(file), &text);
  return text;
}

void TraceSession::Collect(const std::string& heading) {
  if (!enabled_) return;
  const std::string text = Current();
  collected_ += "=== trace: " + heading + " ===\n" + text;
  if (!text.empty() && text.back() != '\n') collected_ += "\n";
}

std::string DisplayPath(const std::string& libraryPath) {
  if (libraryPath.empty()) return libraryPath;
  std::error_code error;
  const fs::path absolute =
      (fs::current_path(error) / PortablePath(libraryPath)).lexically_normal();
  fs::path shown = CallerFolder.empty() ? absolute : absolute.lexically_relative(CallerFolder);
  if (shown.empty()) shown = absolute;
  return shown.make_preferred().string();
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const fs::path absolute = fs::absolute(PathOf(PortablePath(path)), error);
  return error ? path : AnsiPath(absolute.lexically_normal());
}

}  // namespace torvix::tool
