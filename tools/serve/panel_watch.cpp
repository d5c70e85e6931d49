// Looks at the panel's files and tells their differences.
#include "panel_watch.h"

#include <functional>
#include <system_error>

#include "panel/panel_config.h"
#include "support/file_text.h"
#include "support/tool_platform.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// path absolute, with "." and ".." taken out by its text alone (links are
// not resolved, so that a file keeps the name the panel gives it).
fs::path Normal(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

// path relative to folder when it lies inside it, else path itself.
fs::path Shown(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative;
}

}  // namespace

PanelWatch::PanelWatch(const fs::path& panel) : panel_(Normal(panel)) {}

void PanelWatch::Watch(const std::vector<std::string>& files, fs::file_time_type readStart) {
  std::map<std::string, Watched> watched;
  for (const std::string& file : files) {
    const fs::path path = Normal(PathOf(PortablePath(file)));
    watched.emplace(PortablePath(AnsiPath(Shown(path, panel_))), Watched{path, file});
  }
  // Step: a file watched before keeps the stamp of the last look, which
  // came before the panel was read, so that a change while it was read
  // shows on the next poll.  A file new to the list is looked at now; one
  // written since the read began may have been read before that write, so
  // it keeps no true stamp and shows as modified on the next poll.
  const Snapshot now = Take(watched);
  Snapshot kept;
  for (const auto& [shown, path] : watched) {
    const bool before = files_.count(shown) != 0;
    const Snapshot& from = before ? last_ : now;
    const auto found = from.find(shown);
    if (found == from.end()) continue;
    Stamp stamp = found->second;
    if (!before && stamp.digest == 0 && stamp.time >= readStart) {
      stamp.time = fs::file_time_type::min();
    }
    kept.emplace(shown, stamp);
  }
  files_ = std::move(watched);
  last_ = std::move(kept);
}

PanelWatch::Snapshot PanelWatch::Take(const std::map<std::string, Watched>& files) {
  Snapshot snapshot;
  for (const auto& [shown, file] : files) {
    const fs::path& path = file.path;
    // Step 1: the file the path leads to, through any link.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Step 2: a path that names no file may still give the library a text
    // (it finds a name in another letter case): that text's length and
    // digest stand for it.  Without a text the file counts as absent.
    if (status.type() == fs::file_type::not_found) {
      std::string text;
      if (!ReadLibraryText(file.libraryPath, &text)) continue;
      Stamp stamp;
      stamp.size = text.size();
      stamp.digest = std::hash<std::string>()(text);
      snapshot[shown] = stamp;
      continue;
    }
    // Step 3: what is no regular file (a folder) counts as absent.
    if (!fs::is_regular_file(status) || error) continue;
    Stamp stamp;
    stamp.size = fs::file_size(path, error);
    if (error) continue;
    stamp.time = fs::last_write_time(path, error);
    if (error) continue;
    snapshot[shown] = stamp;
  }
  return snapshot;
}

std::vector<FileChange> PanelWatch::Poll() {
  Snapshot now = Take(files_);
  std::vector<FileChange> changes;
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
  last_ = std::move(now);
  return changes;
}

}  // namespace torvix::tool
