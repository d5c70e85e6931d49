// Notices when a file of the panel changes on disk while torvix serve
// runs: the size and modification time of each file the panel uses (the
// files the library reads, and those it would read once they exist),
// compared with the previous look on each request.  Links are followed, as
// the library's own opening follows them; a file the path does not name
// exactly but the library still reads (a name in another letter case on
// Linux) is looked at through the library's own reading.
#ifndef TORVIX_TOOLS_SERVE_PANEL_WATCH_H
#define TORVIX_TOOLS_SERVE_PANEL_WATCH_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace torvix::tool {

// One file that differs between two looks.
struct FileChange {
  std::string file;    // relative to the panel ("user/cycmill.ini"), else absolute;
                       // in the library's code page
  std::string change;  // "added", "removed" or "modified"
};

class PanelWatch {
 public:
  // panel: the panel folder; names of files inside it are given relative
  // to it.
  explicit PanelWatch(const std::filesystem::path& panel);

  // The files to look at from now on, as the library names them from its
  // working folder (e.g. "..\user\wizard.ini"); readStart: when the panel
  // that names them began to be read.  A file newly watched is no change,
  // unless it was written since readStart; one watched before is compared
  // with the last look.
  void Watch(const std::vector<std::string>& files, std::filesystem::file_time_type readStart);

  // The changes since the previous call (or since Watch).
  std::vector<FileChange> Poll();

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::size_t digest = 0;  // of the text, for a file read through the library
    bool operator!=(const Stamp& other) const {
      return size != other.size || time != other.time || digest != other.digest;
    }
  };
  // The stamp of every watched file that exists, by its shown name.
  using Snapshot = std::map<std::string, Stamp>;
  // A watched file: its path, and its name as the library takes it.
  struct Watched {
    std::filesystem::path path;
    std::string libraryPath;
  };

  static Snapshot Take(const std::map<std::string, Watched>& files);

  std::filesystem::path panel_;
  std::map<std::string, Watched> files_;  // by shown name
  Snapshot last_;
};

}  // namespace torvix::tool

#endif
