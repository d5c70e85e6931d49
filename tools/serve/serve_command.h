// torvix serve: its options and its run.
#ifndef TORVIX_TOOLS_SERVE_SERVE_COMMAND_H
#define TORVIX_TOOLS_SERVE_SERVE_COMMAND_H

#include <CLI/CLI.hpp>
#include <string>

#include "session.h"

namespace torvix::tool {

struct ServeOptions {
  int port = 0;                   // 0: a free port
  std::string host = "127.0.0.1";  // the address to listen on
  bool open = false;              // open the page in the default browser
};

// Declares the command serve and its options on tool.
CLI::App* AddServeOptions(CLI::App& tool, ServeOptions* options);

// Serves the panel of the current working folder (panel: as the user named
// it) until SIGINT or SIGTERM.
int RunServe(const ServeOptions& options, const std::string& panel, TraceSession& trace);

}  // namespace torvix::tool

#endif
