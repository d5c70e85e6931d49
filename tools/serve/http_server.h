// The HTTP side of torvix serve: a small server on Boost.Beast that reads
// bounded requests on a bounded number of connections, refuses those whose
// Host header names another server, and hands each request to one handler
// on one thread, so that the handler's calls into the library never
// overlap.
#ifndef TORVIX_TOOLS_SERVE_HTTP_SERVER_H
#define TORVIX_TOOLS_SERVE_HTTP_SERVER_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torvix::tool {

// Largest request head (request line and header fields) the server reads.
constexpr std::size_t kRequestHeadLimit = 16 * 1024;
// Largest request body: a JSON object with one NC line needs far less.
constexpr std::size_t kRequestBodyLimit = 64 * 1024;
// Seconds a client may take to send one request before its connection is
// closed, so that a silent connection does not hold a slot for ever.
constexpr int kRequestSeconds = 10;
// Most connections held open at once.  A new connection beyond it closes
// the one that has waited longest for its next request (a browser keeps a
// few idle connections per page); when every connection is in the middle
// of a request, the new one is closed instead.  Well below the usual limit
// of 1024 open files, so that accepting never fails for want of one.
constexpr std::size_t kConnectionLimit = 64;

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query as sent, e.g. "/api/cycles/DRL21"
  std::string contentType;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the standard ones
};

// A JSON error response: {"error": {"status": STATUS, "message": MESSAGE}}.
HttpResponse ErrorResponse(int status, const std::string& message);

using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds host (an IP address) and port (0: a free one) and takes SIGINT
  // and SIGTERM; false with *error set when that fails.
  bool Listen(const std::string& host, unsigned short port, std::string* error);

  // The port bound, and the address to open ("http://HOST:PORT/").
  unsigned short port() const;
  std::string Url() const;

  // Serves requests with handler until SIGINT or SIGTERM arrives (or
  // Stop is called from the handler), then returns.
  void Run(RequestHandler handler);
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when a Host header names the server bound to address and port:
// the port must be the server's, and the host the address itself (for a
// loopback address also "localhost" or another loopback address; for an
// address that listens on every interface, such as 0.0.0.0, any IP
// address or "localhost").  A host name is refused: a page of another
// site whose name was made to point at this machine (DNS rebinding)
// sends that name.
bool HostAccepted(const std::string& header, const std::string& address, unsigned short port);

}  // namespace torvix::tool

#endif
