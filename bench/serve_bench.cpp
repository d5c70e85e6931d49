// Benchmarks of torvix serve over HTTP, as the page uses it: the page load
// (the page, its script and style sheet, the panel, the cycle list and the
// findings) and a conversion round trip (the form's /api/call, the line
// box's /api/explain and a script's /api/convert), each on a new connection, against a `torvix
// serve` process of the built tool.  The example panel has a target of 50 ms for each; the
// 10,000-cycle panel of the generator is shown beside it.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "panel_generator.h"

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

// Milliseconds that a page load and a round trip may take on the example
// panel.
constexpr double kTargetMs = 50.0;

// The line the line box sends for DRL21 (example panel) or CYC00001
// (generated panel), and the form's values for the same call.
const char* const kExampleLine = "{\"line\": \"N10 DRL21(10,0,2,-5,0.5)\"}";
const char* const kGeneratedLine = "{\"line\": \"N10 CYC00001(1,2,3,4)\"}";
const char* const kExampleForm =
    "{\"cycle\": \"DRL21\", \"values\": [\"10\", \"0\", \"2\", \"-5\", \"0.5\"]}";
const char* const kGeneratedForm =
    "{\"cycle\": \"CYC00001\", \"values\": [\"1\", \"2\", \"3\", \"4\"]}";

// One running `torvix serve`.
struct Server {
  pid_t pid = -1;
  std::string port;
};

// Starts the tool's server on panel and reads its address; pid -1 on
// failure.
Server StartServer(const std::string& panel) {
  Server server;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return server;
  server.pid = fork();
  if (server.pid == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    execl(TORVIX_TOOL_PATH, TORVIX_TOOL_PATH, "serve", "--panel", panel.c_str(), "--port", "0",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string line;
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(pipeEnds[0]);
  const std::size_t at = line.find("http://127.0.0.1:");
  if (at == std::string::npos) return Server();
  server.port = line.substr(at + 17, line.find('/', at + 17) - at - 17);
  return server;
}

void StopServer(Server& server) {
  if (server.pid <= 0) return;
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
  server.pid = -1;
}

// One request on a new connection; the status of the answer (0 when none
// came).
int Request(const Server& server, http::verb method, const std::string& target,
            const std::string& body = "") {
  asio::io_context context;
  asio::ip::tcp::socket socket(context);
  boost::system::error_code error;
  asio::ip::tcp::resolver resolver(context);
  asio::connect(socket, resolver.resolve("127.0.0.1", server.port, error), error);
  if (error) return 0;
  http::request<http::string_body> request(method, target, 11);
  request.set(http::field::host, "127.0.0.1:" + server.port);
  if (!body.empty()) {
    request.set(http::field::content_type, "application/json");
    request.body() = body;
  }
  request.prepare_payload();
  http::write(socket, request, error);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response, error);
  return error ? 0 : response.result_int();
}

// The folder of the panels, and their servers by name ("example",
// "n10000"), each started when a benchmark first needs it, so that a
// --benchmark_filter that leaves a panel out never writes or serves it.
fs::path work;
std::map<std::string, Server> servers;

// The server of panel; pid -1 when it did not start.
const Server& ServerFor(const std::string& panel) {
  auto found = servers.find(panel);
  if (found != servers.end()) return found->second;
  const fs::path folder = work / panel;
  if (panel == "example") {
    fs::copy(TORVIX_EXAMPLE_PANEL, folder, fs::copy_options::recursive);
  } else {
    torvix::bench::PanelShape shape;
    shape.cycles = 10000;
    torvix::bench::GeneratePanel(folder.string(), shape);
  }
  return servers[panel] = StartServer(folder.string());
}

void PageLoad(benchmark::State& state, const std::string& panel) {
  const Server& server = ServerFor(panel);
  if (server.pid <= 0) state.SkipWithError("torvix serve did not start");
  for (auto _ : state) {
    for (const char* path :
         {"/", "/workbench.js", "/workbench.css", "/api/panel", "/api/cycles", "/api/findings"}) {
      if (Request(server, http::verb::get, path) != 200) state.SkipWithError(path);
    }
  }
}

void RoundTrip(benchmark::State& state, const std::string& panel, const char* path) {
  const Server& server = ServerFor(panel);
  if (server.pid <= 0) state.SkipWithError("torvix serve did not start");
  const bool form = std::string(path) == "/api/call";
  const char* body = panel == "example" ? (form ? kExampleForm : kExampleLine)
                                        : (form ? kGeneratedForm : kGeneratedLine);
  for (auto _ : state) {
    if (Request(server, http::verb::post, path, body) != 200) state.SkipWithError(path);
  }
}

// Keeps the mean time of every benchmark for the report at the end.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::vector<std::pair<std::string, double>> milliseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) {
        milliseconds.emplace_back(run.benchmark_name(), run.real_accumulated_time * 1e3 /
                                                            static_cast<double>(run.iterations));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Step 1: the benchmarks of the example panel (copied, so that the tree
  // stays untouched) and of a generated one.
  work = fs::temp_directory_path() / "torvix-bench-serve";
  fs::remove_all(work);
  fs::create_directories(work);
  for (const char* panel : {"example", "n10000"}) {
    const std::string name = panel;
    benchmark::RegisterBenchmark(("page_load/" + name).c_str(), PageLoad, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("form_round_trip/" + name).c_str(), RoundTrip, name, "/api/call")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("explain_round_trip/" + name).c_str(), RoundTrip, name,
                                 "/api/explain")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("convert_round_trip/" + name).c_str(), RoundTrip, name,
                                 "/api/convert")
        ->Unit(benchmark::kMillisecond);
  }
  // Step 2: the runs, then each figure of the example panel against its
  // target.
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (auto& [panel, server] : servers) StopServer(server);
  std::printf("\ntarget: each below %.0f ms on the example panel\n", kTargetMs);
  bool met = true;
  for (const auto& [name, ms] : reporter.milliseconds) {
    const bool example = name.find("/example") != std::string::npos;
    if (example) met = met && ms < kTargetMs;
    std::printf("  %-32s %8.3f ms  %s\n", name.c_str(), ms,
                example ? (ms < kTargetMs ? "met" : "MISSED") : "(shown)");
  }
  benchmark::Shutdown();
  return met ? 0 : 1;
}
