// The surroundings of one run of the tool: the working folder inside the
// panel (--panel) and the library's trace file (--trace).
#ifndef TORVIX_TOOLS_SESSION_H
#define TORVIX_TOOLS_SESSION_H

#include <filesystem>
#include <string>
#include <vector>

namespace torvix::tool {

// Runs the library from DIR/run: the library finds its configuration as
// ..\user\ and so on relative to the working directory.  The folder run is
// created when missing and removed again when it is still empty at the
// end; the previous working directory is restored.
class WorkingFolder {
 public:
  // An empty panel keeps the current working directory.
  explicit WorkingFolder(const std::string& panel);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // False when the panel folder does not exist or run cannot be entered.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = true;
  bool createdRun_ = false;
  std::filesystem::path previous_;
  std::filesystem::path run_;
  std::string error_;
};

// Switches the library's trace on by creating its trace file (and the
// folders on the way) where the library looks for it.  Collect() keeps the
// trace of the export call that just ran, since every converting call
// starts the file anew.  At the end everything the session created is
// removed again, and only while it is what the session created (a trace
// file of the panel is kept aside by KeptTraceFile before a session
// begins).  Anything but a regular file still at the trace path (a link,
// a FIFO) is no trace file, as for the library: nothing is created there.
class TraceSession {
 public:
  explicit TraceSession(bool enabled);
  ~TraceSession();
  TraceSession(const TraceSession&) = delete;
  TraceSession& operator=(const TraceSession&) = delete;

  bool enabled() const { return enabled_; }
  const std::filesystem::path& path() const { return path_; }
  // The trace file as the last export call left it ("" when off).
  std::string Current() const;
  // Appends the current trace file, under a heading naming what ran.
  void Collect(const std::string& heading);
  // Everything collected so far.
  const std::string& text() const { return collected_; }

 private:
  bool enabled_ = false;
  bool createdFile_ = false;
  std::filesystem::path path_;
  std::vector<std::filesystem::path> createdFolders_;  // outermost first
  std::string collected_;
  int interruptStep_ = -1;  // removes the created file on an interrupt
};

// Keeps the panel's own trace file out of the library's way for one run:
// while a trace file exists, the library writes the trace of every call
// into it, so the file is moved aside under another name in its folder and
// moved back at the end, its bytes and modification time as they were.  A
// run of the tool thus writes nothing into the panel but what a command is
// asked to write (genref's reference file).  An interrupt (Ctrl-C) moves
// the file back as well before the program ends.
class KeptTraceFile {
 public:
  KeptTraceFile();
  ~KeptTraceFile();
  KeptTraceFile(const KeptTraceFile&) = delete;
  KeptTraceFile& operator=(const KeptTraceFile&) = delete;

 private:
  std::filesystem::path path_;   // the trace file; empty when none was there
  std::filesystem::path aside_;  // where it waits during the run
  int interruptStep_ = -1;       // moves it back on an interrupt
};

// A path as the library names it from its working folder (e.g.
// "..\user\cycmill.ini"), as the caller reaches it from the folder the tool
// was started in: relative to it where it lies below or beside it, with
// the system's own separator ("/" on Linux).
std::string DisplayPath(const std::string& libraryPath);

// path made absolute against the current working directory, so that it
// stays valid after WorkingFolder changes it ("" stays "").
std::string AbsolutePath(const std::string& path);

}  // namespace torvix::tool

#endif
