// A small HTTP or HTTPS server on 127.0.0.1 for tests of the program's own
// requests. It records every request and answers each from a handler the
// test gives; an answer can stall (before its headers, or part-way through
// its body) until the server is destroyed, to exercise time limits. One
// request per connection; each connection has its own thread.
#pragma once
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TestAuthority.hpp"

namespace zarn::testing {

struct RecordedRequest {
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
  std::string body;
  // The value of the first header with this (lower-case) name, if any.
  std::optional<std::string> header(const std::string& name) const;
};

struct ScriptedReply {
  enum class Stall { None, BeforeHeaders, MidBody };
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool chunked = false;                // send the body chunked, with no length
  Stall stall = Stall::None;
  std::size_t bytes_before_stall = 0;  // with MidBody: body bytes sent, then the wait
};

class LoopbackServer {
 public:
  using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

  // Plain HTTP when `tls` is null, else HTTPS with the authority's server certificate.
  explicit LoopbackServer(Handler handler, const TestAuthority* tls = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port><path>" (https with TLS).
  std::string url(const std::string& path) const;
  std::string host() const;  // "127.0.0.1:<port>"

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  // Waits until `count` requests have been recorded.
  bool wait_for_requests(std::size_t count, int timeout_ms = 10000) const;

 private:
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  SSL_CTX* tls_ = nullptr;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<RecordedRequest> requests_;
  std::set<int> open_fds_;
  std::vector<std::thread> connections_;
};

}  // namespace zarn::testing
