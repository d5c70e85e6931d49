// Notices when a file of the panel changes on disk while torvix serve
// runs: a snapshot of every file below the watched folders (size and
// modification time), compared with the previous one on each request.
#ifndef TORVIX_TOOLS_SERVE_PANEL_WATCH_H
#define TORVIX_TOOLS_SERVE_PANEL_WATCH_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace torvix::tool {

// One file that differs between two snapshots.
struct FileChange {
  std::string file;    // relative to the panel ("user/cycmill.ini"), else absolute;
                       // in the library's code page
  std::string change;  // "added", "removed" or "modified"
};

class PanelWatch {
 public:
  // Watches every file below the panel folder but those of its folder
  // "run" (the library's working folder, which holds nothing it reads),
  // and below each of the other folders that lies outside the panel (a
  // data root elsewhere).  The library's trace file (clip.clp/ums_err.com)
  // counts when it appears or goes, not when it is written.
  PanelWatch(const std::filesystem::path& panel, const std::vector<std::filesystem::path>& others);

  // The changes since the previous call (the first call only takes the
  // snapshot and reports none).
  std::vector<FileChange> Poll();

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator!=(const Stamp& other) const { return size != other.size || time != other.time; }
  };
  using Snapshot = std::map<std::string, Stamp>;

  Snapshot Take() const;

  std::filesystem::path panel_;
  std::vector<std::filesystem::path> others_;
  Snapshot last_;
  bool taken_ = false;
};

}  // namespace torvix::tool

#endif
