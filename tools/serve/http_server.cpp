// The server loop: one io_context run on the calling thread.  At most
// kConnectionLimit connections are open; each reads one request at a time
// into a parser with fixed limits; the handler runs to its end before the
// next request of any connection is looked at, so requests that arrive together are answered one
// after the other, none dropped.
#include "http_server.h"

#include <algorithm>
#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/tool_platform.h"

namespace torvix::tool {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// text with A-Z made lower case (no locale).
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The status and message for a request that could not be read, or status 0
// when the connection is just to be closed (the client went away or kept
// silent too long).
std::pair<int, std::string> ReadFailure(const beast::error_code& error) {
  if (error == http::error::end_of_stream || error == beast::error::timeout ||
      error == asio::error::operation_aborted || error == asio::error::connection_reset ||
      error == asio::error::eof) {
    return {0, ""};
  }
  if (error == http::error::body_limit) {
    return {413, "the request body is longer than " + std::to_string(kRequestBodyLimit) + " bytes"};
  }
  if (error == http::error::header_limit || error == http::error::buffer_overflow) {
    return {431, "the request head is longer than " + std::to_string(kRequestHeadLimit) + " bytes"};
  }
  return {400, "malformed HTTP request (" + error.message() + ")"};
}

class Connection;

// The open connections, so that their number stays bounded: each is either
// idle (waiting for the first byte of its next request, or closing) or
// busy (a request being read, handled or answered).
class ConnectionTable {
 public:
  // Makes room for one more connection: true when there is a free place or
  // an idle connection was closed for it, false when every place is busy.
  bool MakeRoom();
  void Add(Connection* connection) { open_.push_back(connection); }
  void Remove(Connection* connection) {
    open_.erase(std::remove(open_.begin(), open_.end(), connection), open_.end());
  }
  // A number that grows with every connection that becomes idle: the one
  // with the smallest has waited longest.
  std::uint64_t NextIdleTurn() { return ++idleTurns_; }

 private:
  std::vector<Connection*> open_;
  std::uint64_t idleTurns_ = 0;
};

// One client connection.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // address and port: what the server listens on, for the Host check.
  Connection(tcp::socket socket, const RequestHandler& handler, const std::string& address,
             unsigned short port, ConnectionTable& table)
      : stream_(std::move(socket)),
        handler_(handler),
        address_(address),
        port_(port),
        table_(table) {
    table_.Add(this);
  }
  ~Connection() { table_.Remove(this); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Start() { ReadRequest(); }

  // 0 while busy, else the idle turn it took (smaller: idle longer).
  std::uint64_t idleTurn() const { return idleTurn_; }

  // Closes the connection at once for a newer one; its pending operation
  // ends with an error, and it leaves the table now.
  void Evict() {
    table_.Remove(this);
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

 private:
  // Step 1: wait for the first bytes of the next request (idle), with a
  // fresh deadline; bytes of it already read (a request sent right behind
  // the last one) make it busy at once.
  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(kRequestHeadLimit));
    parser_->body_limit(kRequestBodyLimit);
    stream_.expires_after(std::chrono::seconds(kRequestSeconds));
    if (buffer_.size() > 0) return ParseRequest();
    idleTurn_ = table_.NextIdleTurn();
    stream_.async_read_some(
        buffer_.prepare(kFirstRead),
        [self = shared_from_this()](beast::error_code error, std::size_t count) {
          if (error) return self->Close();
          self->buffer_.commit(count);
          self->ParseRequest();
        });
  }

  // Step 2: read the rest of the request into a parser with fixed limits.
  void ParseRequest() {
    idleTurn_ = 0;
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
  }

  // Step 3: answer it - an error for a request that could not be read (the
  // connection closes after it, since the rest of the stream cannot be
  // trusted), a refusal for a doubled or foreign Host, else the handler's
  // response.
  void OnRead(const beast::error_code& error) {
    if (error) {
      const auto [status, message] = ReadFailure(error);
      if (status == 0) return Close();
      return Send(ErrorResponse(status, message), 11, false);
    }
    const auto& request = parser_->get();
    if (request.count(http::field::host) > 1) {
      return Send(ErrorResponse(400, "the request has more than one Host header"),
                  request.version(), false);
    }
    if (!HostAccepted(std::string(request[http::field::host]), address_, port_)) {
      return Send(ErrorResponse(403,
                                "the Host header must name this server by its address "
                                "and port, as in " +
                                    address_ + ":" + std::to_string(port_)),
                  request.version(), request.keep_alive());
    }
    HttpRequest passed;
    passed.method = std::string(request.method_string());
    passed.target = std::string(request.target());
    passed.contentType = std::string(request[http::field::content_type]);
    passed.body = request.body();
    Send(handler_(passed), request.version(), request.keep_alive());
  }

  // Step 4: write the response, then read the next request or close.
  void Send(const HttpResponse& answer, unsigned version, bool keepAlive) {
    idleTurn_ = 0;
    auto response = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(answer.status), version);
    response->set(http::field::server, "torvix");
    response->set(http::field::content_type, answer.contentType);
    response->set(http::field::cache_control, "no-store");
    response->set("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : answer.headers) response->set(name, value);
    response->keep_alive(keepAlive);
    response->body() = answer.body;
    response->prepare_payload();
    stream_.expires_after(std::chrono::seconds(kRequestSeconds));
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                        if (error || !response->keep_alive()) return self->Close();
                        self->ReadRequest();
                      });
  }

  // Ends the connection: the answer is sent, then whatever the client
  // still sends is read and dropped for a moment, so that closing a socket
  // with unread bytes (which resets the connection) does not destroy the
  // answer before the client has read it.  A closing connection counts as
  // idle: a newer one may end it early.
  void Close() {
    idleTurn_ = table_.NextIdleTurn();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(std::chrono::seconds(kDrainSeconds));
    Drain(0);
  }

  void Drain(std::size_t drained) {
    if (drained > kDrainLimit) return stream_.close();
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this(), drained](
                                                      beast::error_code error, std::size_t count) {
      if (error) return self->stream_.close();
      self->Drain(drained + count);
    });
  }

  // How long, and how many bytes, a closing connection reads and drops.
  static constexpr int kDrainSeconds = 2;
  static constexpr std::size_t kDrainLimit = 1024 * 1024;
  // Bytes asked for by the first read of a request.
  static constexpr std::size_t kFirstRead = 4096;

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{kRequestHeadLimit + kRequestBodyLimit};
  std::array<char, 4096> drain_{};
  std::optional<http::request_parser<http::string_body>> parser_;
  const RequestHandler& handler_;
  const std::string& address_;
  unsigned short port_;
  ConnectionTable& table_;
  std::uint64_t idleTurn_ = 0;
};

bool ConnectionTable::MakeRoom() {
  if (open_.size() < kConnectionLimit) return true;
  Connection* oldest = nullptr;
  for (Connection* connection : open_) {
    const std::uint64_t turn = connection->idleTurn();
    if (turn != 0 && (oldest == nullptr || turn < oldest->idleTurn())) oldest = connection;
  }
  if (oldest == nullptr) return false;
  oldest->Evict();
  return true;
}

}  // namespace

HttpResponse ErrorResponse(int status, const std::string& message) {
  HttpResponse response;
  response.status = status;
  const nlohmann::json body = {{"error", {{"status", status}, {"message", message}}}};
  response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return response;
}

bool HostAccepted(const std::string& header, const std::string& address, unsigned short port) {
  // Step 1: split "HOST:PORT" and "[V6]:PORT"; the port is required, since
  // the server never runs on port 80.
  const std::size_t colon = header.rfind(':');
  if (colon == std::string::npos || header.substr(colon + 1) != std::to_string(port)) {
    return false;
  }
  std::string host = Lower(header.substr(0, colon));
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return false;
  }
  // Step 2: the host against the address served.
  boost::system::error_code error;
  const asio::ip::address served = asio::ip::make_address(address, error);
  if (error) return false;
  const asio::ip::address named = asio::ip::make_address(host, error);
  if (error) return host == "localhost" && (served.is_loopback() || served.is_unspecified());
  if (served.is_unspecified()) return true;
  return named == served || (served.is_loopback() && named.is_loopback());
}

struct HttpServer::State {
  // First, so that it outlives the connections that the context's pending
  // operations still hold when the context goes.
  ConnectionTable connections;
  asio::io_context context{1};
  tcp::acceptor acceptor{context};
  // Taken when the server listens, so that a signal that comes before Run
  // (while the panel is read) stops the server cleanly as well.
  asio::signal_set signals{context};
  std::string host;
  unsigned short port = 0;
  RequestHandler handler;
  // Waits a moment after a failed accept (no file left, say), so that the
  // loop does not spin on an error that repeats at once.
  asio::steady_timer pause{context};
  static constexpr int kAcceptPauseMilliseconds = 100;

  // Accepts connections until the acceptor is closed; a connection beyond
  // the limit makes room by closing the longest idle one, or is closed.
  void Accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (error) {
        pause.expires_after(std::chrono::milliseconds(kAcceptPauseMilliseconds));
        return pause.async_wait([this](const beast::error_code& waited) {
          if (!waited) Accept();
        });
      }
      if (connections.MakeRoom()) {
        std::make_shared<Connection>(std::move(socket), handler, host, port, connections)->Start();
      } else {
        beast::error_code ignored;
        socket.close(ignored);
      }
      Accept();
    });
  }
};

HttpServer::HttpServer() : state_(std::make_unique<State>()) {}
HttpServer::~HttpServer() = default;

bool HttpServer::Listen(const std::string& host, unsigned short port, std::string* error) {
  boost::system::error_code failure;
  const asio::ip::address address = asio::ip::make_address(host, failure);
  if (failure) {
    *error = "--host " + host + " is no IP address";
    return false;
  }
  const tcp::endpoint endpoint(address, port);
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), failure);
  if (!failure && kReuseListeningAddress) {
    acceptor.set_option(asio::socket_base::reuse_address(true), failure);
  }
  if (!failure) acceptor.bind(endpoint, failure);
  if (!failure) acceptor.listen(asio::socket_base::max_listen_connections, failure);
  if (failure) {
    *error =
        "cannot listen on " + host + " port " + std::to_string(port) + ": " + failure.message();
    return false;
  }
  state_->host = host;
  state_->port = this->port();
  state_->signals.add(SIGINT);
  state_->signals.add(SIGTERM);
  return true;
}

unsigned short HttpServer::port() const { return state_->acceptor.local_endpoint().port(); }

std::string HttpServer::Url() const {
  const bool v6 = state_->host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + state_->host + "]" : state_->host) + ":" + std::to_string(port()) +
         "/";
}

void HttpServer::Run(RequestHandler handler) {
  state_->handler = std::move(handler);
  state_->signals.async_wait([this](const beast::error_code& error, int) {
    if (!error) Stop();
  });
  state_->Accept();
  state_->context.run();
}

void HttpServer::Stop() {
  boost::system::error_code ignored;
  state_->acceptor.close(ignored);
  state_->pause.cancel();
  state_->context.stop();
}

}  // namespace torvix::tool
