// torvix serve: the panel workbench in the browser.  A local web server
// that shows the panel's cycles, their descriptions and masks, and the
// block for the values typed, from the panel model and the library's own
// conversion; it runs until SIGINT or SIGTERM and writes no file.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "http_server.h"
#include "support/tool_platform.h"
#include "workbench.h"

namespace torvix::tool {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

struct ServeOptions {
  int port = 0;                  // 0: a free port
  std::string host = kLoopback;  // the address to listen on
  bool open = false;             // open the page in the default browser
};

// Serves the panel of the current working folder (the panel's run folder)
// until SIGINT or SIGTERM.
int RunServe(const ServeOptions& options, TraceSession& trace) {
  if (trace.enabled()) {
    std::cerr << "torvix: serve does not take --trace (it writes no file)\n";
    return kExitUsage;
  }
  if (options.host != kLoopback) {
    std::cerr << "torvix serve: warning: --host " << options.host
              << " lets other machines reach the workbench, which asks for no password\n";
  }
  // Step 1: listen first, so that a port in use is told before the panel
  // is read.
  HttpServer server;
  std::string error;
  if (!server.Listen(options.host, static_cast<unsigned short>(options.port), &error)) {
    std::cerr << "torvix: " << error << "\n";
    return kExitUsage;
  }
  // Step 2: the panel, read and checked once; the library runs from its run
  // folder, so the panel is that folder's parent.
  std::error_code ignored;
  const std::filesystem::path panel = std::filesystem::current_path(ignored).parent_path();
  Workbench workbench(panel);
  // Step 3: the address, then requests until a signal stops the server.
  const std::string url = server.Url();
  std::cout << "torvix serve: " << AnsiPath(panel) << " on " << url << "\npress Ctrl-C to stop"
            << std::endl;
  if (options.open && !OpenInBrowser(url)) {
    std::cerr << "torvix serve: cannot open a browser; open " << url << " yourself\n";
  }
  server.Run([&workbench](const HttpRequest& request) { return workbench.Handle(request); });
  std::cout << "torvix serve: stopped" << std::endl;
  return kExitOk;
}

}  // namespace

Command AddServeCommand(CLI::App& tool) {
  auto options = std::make_shared<ServeOptions>();
  CLI::App* command = tool.add_subcommand(
      "serve",
      "Start the panel workbench: a local web server with one page that lists the panel's "
      "cycles with their findings, shows each cycle's description, mask and parameters, and "
      "the block for the values typed, as the library makes it. Prints the address and runs "
      "until Ctrl-C (exit status 0). It reads the panel's files anew when one changes and "
      "writes none. The guide describes the JSON API behind the page.");
  command
      ->add_option("--port", options->port, "Port to listen on; 0 (the default) picks a free one")
      ->check(CLI::Range(0, 65535))
      ->type_name("N");
  command
      ->add_option("--host", options->host,
                   "IP address to listen on (default 127.0.0.1, this machine only); any other "
                   "lets other machines reach the workbench")
      ->type_name("ADDRESS");
  command->add_flag("--open", options->open, "Open the page in the default browser");
  return {command, [options](TraceSession& trace) { return RunServe(*options, trace); }};
}

}  // namespace torvix::tool
