// Snapshots of the panel's files and their differences.
#include "panel_watch.h"

#include <cctype>
#include <cstring>
#include <system_error>

#include "support/file_text.h"
#include "support/tool_platform.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// path absolute and normal, as far as the file system tells.
fs::path Normal(const fs::path& path) {
  std::error_code error;
  const fs::path normal = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? path : normal;
}

// True when path lies inside (or is) folder; both are normal.
bool IsInside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// True when path is named like the library's trace file,
// clip.clp/ums_err.com (in any case).
bool IsTraceFile(const fs::path& path) {
  auto same = [](const std::string& name, const char* wanted) {
    if (name.size() != std::strlen(wanted)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(name[i])) != wanted[i]) return false;
    }
    return true;
  };
  return same(AnsiPath(path.filename()), "ums_err.com") &&
         same(AnsiPath(path.parent_path().filename()), "clip.clp");
}

}  // namespace

PanelWatch::PanelWatch(const fs::path& panel, const std::vector<fs::path>& others)
    : panel_(Normal(panel)) {
  for (const fs::path& other : others) {
    const fs::path folder = Normal(other);
    if (!IsInside(folder, panel_)) others_.push_back(folder);
  }
}

PanelWatch::Snapshot PanelWatch::Take() const {
  Snapshot snapshot;
  // Adds every file below folder, named relative to the panel or absolute.
  auto add = [this, &snapshot](const fs::path& folder, bool inPanel) {
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      const fs::directory_entry& entry = *it;
      std::error_code ignored;
      if (inPanel && it.depth() == 0 && entry.path().filename() == "run" &&
          entry.is_directory(ignored)) {
        it.disable_recursion_pending();
        continue;
      }
      if (!entry.is_regular_file(ignored)) continue;
      Stamp stamp;
      // The library's trace file counts only by being there: the panel's
      // programs write it while serve runs, and its text is read by no
      // conversion.
      if (!IsTraceFile(entry.path())) {
        stamp.size = entry.file_size(ignored);
        stamp.time = entry.last_write_time(ignored);
      }
      const fs::path& path = entry.path();
      snapshot[PortablePath(AnsiPath(inPanel ? path.lexically_relative(panel_) : path))] = stamp;
    }
  };
  add(panel_, true);
  for (const fs::path& folder : others_) add(folder, false);
  return snapshot;
}

std::vector<FileChange> PanelWatch::Poll() {
  Snapshot now = Take();
  std::vector<FileChange> changes;
  if (taken_) {
    for (const auto& [file, stamp] : now) {
      const auto before = last_.find(file);
      if (before == last_.end()) {
        changes.push_back({file, "added"});
      } else if (before->second != stamp) {
        changes.push_back({file, "modified"});
      }
    }
    for (const auto& [file, stamp] : last_) {
      if (now.find(file) == now.end()) changes.push_back({file, "removed"});
    }
  }
  last_ = std::move(now);
  taken_ = true;
  return changes;
}

}  // namespace torvix::tool
