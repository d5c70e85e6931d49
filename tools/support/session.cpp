// Working folder and trace file of one run.
#include "support/session.h"

#include <iostream>
#include <system_error>
#include <vector>

#include "support/file_text.h"
#include "support/interrupt_steps.h"
#include "panel/panel_config.h"
#include "platform/platform.h"
#include "support/tool_platform.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// The folder the tool was started in, before WorkingFolder changed it.
fs::path CallerFolder;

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
  previous_ = fs::current_path(error);
  run_ = fs::absolute(folder / "run", error);
  if (!fs::exists(run_, error)) createdRun_ = fs::create_directory(run_, error);
  fs::current_path(run_, error);
  if (error) {
    ok_ = false;
    error_ = "cannot work in " + AnsiPath(run_) + ": " + error.message();
    previous_.clear();
  }
}

WorkingFolder::~WorkingFolder() {
  std::error_code error;
  if (!previous_.empty()) fs::current_path(previous_, error);
  if (createdRun_ && fs::is_empty(run_, error)) fs::remove(run_, error);
}

TraceSession::TraceSession(bool enabled) {
  if (!enabled) return;
  enabled_ = true;
  std::error_code error;
  path_ = fs::absolute(PathOf(PortablePath(TraceFilePath(ReadDataRootValue()))), error);
  // Step: something other than a regular file at the trace path (a link,
  // a dangling one included, a FIFO, a folder) is no trace file for the
  // library; the session creates nothing there and removes nothing.
  const fs::file_status standing = fs::symlink_status(path_, error);
  if (fs::exists(standing) || fs::is_symlink(standing)) {
    if (!fs::is_regular_file(standing)) {
      enabled_ = false;
      std::cerr << "torvix: --trace: " << AnsiPath(path_)
                << " is not a regular file (a link, FIFO, device or folder); the library "
                   "writes no trace there\n";
    }
    return;
  }
  // Step: create the missing folders of the trace path, innermost last,
  // so that the end of the session can remove them again.
  std::vector<fs::path> missing;
  for (fs::path folder = path_.parent_path(); !folder.empty() && !fs::exists(folder, error);
       folder = folder.parent_path()) {
    missing.push_back(folder);
    if (folder == folder.parent_path()) break;
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (!fs::create_directory(*folder, error)) break;
    createdFolders_.push_back(*folder);
  }
  // Step: the trace file, created new: nothing that appeared under its
  // name meanwhile (a link planted there) is opened or followed.
  const platform::FileAccess create{false, true, true, false, false, true, false};
  const int descriptor = platform::OpenDescriptor(AnsiPath(path_).c_str(), create);
  createdFile_ = descriptor >= 0;
  if (createdFile_) {
    platform::CloseDescriptor(descriptor);
    interruptStep_ = HoldRemoveOnInterrupt(path_);
  }
}

TraceSession::~TraceSession() {
  // Only what the session created goes, and only while it is still what
  // the session created: a regular file, and folders that are empty.
  WithdrawInterruptStep(interruptStep_);
  std::error_code error;
  if (createdFile_ && fs::is_regular_file(fs::symlink_status(path_, error)))
    fs::remove(path_, error);
  for (auto folder = createdFolders_.rbegin(); folder != createdFolders_.rend(); ++folder) {
    if (fs::is_directory(fs::symlink_status(*folder, error)) && fs::is_empty(*folder, error))
      fs::remove(*folder, error);
  }
}

std::string TraceSession::Current() const {
  std::string text;
  if (enabled_) ReadFileText(AnsiPath(path_), &text);
  return text;
}

void TraceSession::Collect(const std::string& heading) {
  if (!enabled_) return;
  const std::string text = Current();
  collected_ += "=== trace: " + heading + " ===\n" + text;
  if (!text.empty() && text.back() != '\n') collected_ += "\n";
}

namespace {

// The name the panel's trace file waits under while the tool runs: the
// first of "NAME.torvix-kept", "NAME.torvix-kept-2", ... that is free.
fs::path AsideName(const fs::path& path) {
  std::error_code error;
  for (int number = 1;; ++number) {
    fs::path aside = path;
    aside += ".torvix-kept" + (number == 1 ? std::string() : "-" + std::to_string(number));
    if (!fs::exists(fs::symlink_status(aside, error))) return aside;
  }
}

}  // namespace

KeptTraceFile::KeptTraceFile() {
  std::error_code error;
  const fs::path path =
      fs::absolute(PathOf(PortablePath(TraceFilePath(ReadDataRootValue()))), error);
  // Anything under the name is kept aside as itself: a link (a dangling
  // one too) is moved, never followed.
  if (error || !fs::exists(fs::symlink_status(path, error))) return;
  const fs::path aside = AsideName(path);
  // Step: a rename keeps bytes and modification time; should it fail, the
  // library's trace goes into the file, and the user is told so.
  fs::rename(path, aside, error);
  if (error) {
    std::cerr << "torvix: cannot keep the trace file " << AnsiPath(path) << " aside ("
              << error.message() << "): the library writes its trace into it\n";
    return;
  }
  path_ = path;
  aside_ = aside;
  interruptStep_ = HoldMoveOnInterrupt(aside_, path_);
}

KeptTraceFile::~KeptTraceFile() {
  if (path_.empty()) return;
  WithdrawInterruptStep(interruptStep_);
  std::error_code error;
  fs::rename(aside_, path_, error);
  if (error) {
    std::cerr << "torvix: cannot move the trace file back from " << AnsiPath(aside_) << " to "
              << AnsiPath(path_) << ": " << error.message() << "\n";
  }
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
