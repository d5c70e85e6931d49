// The surroundings of one run of the tool: the working folder inside the
// panel (--panel), the run's own temporary folder, and where the library
// writes its trace (--trace).  A run changes nothing below the panel: it
// works from a folder that is there, and the library's trace of the tool's
// calls goes to a file of the run's own folder, never to the panel's
// trace file.
#ifndef TORVIX_TOOLS_SESSION_H
#define TORVIX_TOOLS_SESSION_H

#include <filesystem>
#include <string>

namespace torvix::tool {

// Runs the library from an existing folder of the panel DIR: the library
// finds its configuration as ..\user\ and so on relative to the working
// directory, which reaches the same files from any folder directly below
// DIR.  The folder taken is DIR/run when the panel has one (where the
// panel's own programs run), else the first of user, oem, add_on, veltra
// and kov2 that is there, else the first other folder by name; a link is
// never taken (its ".." would lead elsewhere).  Nothing is created; the
// previous working directory is restored at the end.
class WorkingFolder {
 public:
  // An empty panel keeps the current working directory.
  explicit WorkingFolder(const std::string& panel);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // False when the panel folder does not exist, holds no folder or its
  // folder cannot be entered.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = true;
  std::filesystem::path previous_;
  std::string error_;
};

// The run's own folder for temporary files: "torvix-<process id>-<random>"
// in the system's temporary folder, readable by the user only.  Made at the
// first call (a path in it: name, or "" when it cannot be made); removed
// with everything in it when the program ends, by returning, by exit(),
// or by SIGINT, SIGTERM or SIGHUP (Windows: Ctrl-C, Ctrl-Break, a closed
// console).  Only SIGKILL can leave it: SweepRunFolders removes it then.
std::filesystem::path RunFile(const std::string& name);
// Makes the run's own folder now (every command that works in a panel
// does, so that every way out is the same whether it wrote a file there or
// not); false when it cannot be made.
bool MakeRunFolder();

// Removes every run folder in the temporary folder that a run left behind
// whose process no longer lives (a run killed outright).  A folder of a
// living process, of another user, or anything but a folder under such a
// name is left alone.
void SweepRunFolders();

// Sets the library's trace for the export call that follows: the file
// "trace.com" in the run's own folder while a TraceSession wants the trace
// or the panel's trace file exists (a regular file that can be written, as
// the library takes it), and off otherwise, so that the library traces
// exactly when it would in the panel's own programs.  Called before every
// call of SetCycleForWizard, VbCycleForWizard and GenRefDatForWizard.
void PrepareLibraryTrace();

// The library's trace, for a run with --trace and for the diagnosis of a
// failed conversion: while a session that is enabled lives, the library
// traces every call into the run's trace file, whatever the panel holds
// (with the trace on, the library retries a failed conversion from a
// reference file without it, so a --ref result may differ from the
// panel's).  Collect() keeps the trace of the export call that just ran,
// since every converting call starts the file anew.
class TraceSession {
 public:
  explicit TraceSession(bool enabled);
  ~TraceSession();
  TraceSession(const TraceSession&) = delete;
  TraceSession& operator=(const TraceSession&) = delete;

  bool enabled() const { return enabled_; }
  // The trace file as the last export call left it ("" when off).
  std::string Current() const;
  // Appends the current trace file, under a heading naming what ran.
  void Collect(const std::string& heading);
  // Everything collected so far.
  const std::string& text() const { return collected_; }

 private:
  bool enabled_ = false;
  std::string collected_;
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
