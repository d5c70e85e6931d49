// Working folder and trace file of one run.
#include "session.h"

#include <fstream>
#include <iostream>
#include <system_error>

#include "file_text.h"
#include "panel/panel_config.h"

namespace fs = std::filesystem;

namespace torvix::tool {

WorkingFolder::WorkingFolder(const std::string& panel) {
  if (panel.empty()) return;
  std::error_code error;
  if (!fs::is_directory(panel, error)) {
    ok_ = false;
    error_ = fs::exists(panel, error) ? "--panel " + panel + " is a file, not a folder"
                                      : "panel folder " + panel + " does not exist";
    return;
  }
  previous_ = fs::current_path(error);
  run_ = fs::absolute(fs::path(panel) / "run", error);
  if (!fs::exists(run_, error)) createdRun_ = fs::create_directory(run_, error);
  fs::current_path(run_, error);
  if (error) {
    ok_ = false;
    error_ = "cannot work in " + run_.string() + ": " + error.message();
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
  path_ = fs::absolute(PortablePath(TraceFilePath(ReadDataRootValue())), error);
  // Step: create the missing folders of the trace path, remembering the
  // outermost one so that the end of the session can remove them all.
  fs::path missing;
  for (fs::path folder = path_.parent_path(); !folder.empty() && !fs::exists(folder, error);
       folder = folder.parent_path()) {
    missing = folder;
    if (folder == folder.parent_path()) break;
  }
  if (!missing.empty() && fs::create_directories(path_.parent_path(), error)) {
    firstCreatedFolder_ = missing;
  }
  if (!fs::exists(path_, error)) {
    std::ofstream create(path_, std::ios::binary);
    createdFile_ = static_cast<bool>(create);
  }
}

TraceSession::~TraceSession() {
  std::error_code error;
  if (createdFile_) fs::remove(path_, error);
  if (!firstCreatedFolder_.empty()) fs::remove_all(firstCreatedFolder_, error);
}

std::string TraceSession::Current() const {
  std::string text;
  if (enabled_) ReadFileText(path_.string(), &text);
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
    if (!fs::exists(aside, error)) return aside;
  }
}

}  // namespace

KeptTraceFile::KeptTraceFile() {
  std::error_code error;
  const fs::path path = fs::absolute(PortablePath(TraceFilePath(ReadDataRootValue())), error);
  if (error || !fs::exists(path, error)) return;
  const fs::path aside = AsideName(path);
  // Step: a rename keeps bytes and modification time; should it fail, the
  // library's trace goes into the file, and the user is told so.
  fs::rename(path, aside, error);
  if (error) {
    std::cerr << "torvix: cannot keep the trace file " << path.string() << " aside ("
              << error.message() << "): the library writes its trace into it\n";
    return;
  }
  path_ = path;
  aside_ = aside;
}

KeptTraceFile::~KeptTraceFile() {
  if (path_.empty()) return;
  std::error_code error;
  fs::rename(aside_, path_, error);
  if (error) {
    std::cerr << "torvix: cannot move the trace file back from " << aside_.string() << " to "
              << path_.string() << ": " << error.message() << "\n";
  }
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const fs::path absolute = fs::absolute(PortablePath(path), error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace torvix::tool
