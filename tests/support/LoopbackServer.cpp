// Blocking sockets with one thread per connection keep the server short; the
// destructor unblocks every thread by shutting its socket down, so no test
// ever waits on a timer to stop it.
#include "support/LoopbackServer.hpp"

#include "base/process/SigpipeGuard.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace zarn::testing {

namespace {

struct Connection {
  int fd;
  SSL* ssl;
  // Any TLS failure or close becomes -1, while recv gives 0 at end of stream; callers treat both
  // as the end.
  long read(char* buf, std::size_t n) {
    if (ssl) {
      int got = SSL_read(ssl, buf, static_cast<int>(n));
      return got > 0 ? got : -1;
    }
    return ::recv(fd, buf, n, 0);
  }
  // Loops because a send may take only part of the data. Empty data succeeds without a call, so a
  // reply with no body counts as sent.
  bool write_all(std::string_view data) {
    while (!data.empty()) {
      long sent = ssl ? SSL_write(ssl, data.data(), static_cast<int>(data.size()))
                      : ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
};

// The unsigned char parameter matters: tolower is undefined for negative char values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Reads one request; false when the peer closed or sent garbage.
bool read_request(Connection& conn, RecordedRequest& out) {
  std::string data;
  char buf[16384];
  std::size_t head_end;
  // The head may arrive in several pieces, and the last read may already hold the start of the
  // body, which is kept in rest.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    long got = conn.read(buf, sizeof buf);
    if (got <= 0) return false;
    data.append(buf, static_cast<std::size_t>(got));
  }
  std::string head = data.substr(0, head_end);
  std::string rest = data.substr(head_end + 4);
  auto line_end = head.find("\r\n");
  std::string request_line = head.substr(0, line_end);
  auto s1 = request_line.find(' ');
  auto s2 = request_line.find(' ', s1 + 1);
  if (s1 == std::string::npos || s2 == std::string::npos) return false;
  out.method = request_line.substr(0, s1);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4:
  // "/a".
  out.target = request_line.substr(s1 + 1, s2 - s1 - 1);
  std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  std::size_t length = 0;
  while (pos < head.size()) {
    auto end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    // After the last line this lands beyond head.size(), which ends the loop.
    pos = end + 2;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = lower(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (name == "content-length") length = std::stoul(value);
    out.headers.emplace_back(name, value);
  }
  while (rest.size() < length) {
    long got = conn.read(buf, sizeof buf);
    if (got <= 0) return false;
    rest.append(buf, static_cast<std::size_t>(got));
  }
  // Bytes past the stated length are dropped, as a connection serves one request.
  out.body = rest.substr(0, length);
  return true;
}

}  // namespace

// Names were lowercased on reading, so ask in lower case. The first of several equal headers wins.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return std::nullopt;
}

// Without an authority the server speaks plain HTTP. It is already listening when the constructor
// returns, so a client may connect at once.
LoopbackServer::LoopbackServer(Handler handler, const TestAuthority* tls) : handler_(std::move(handler)) {
  if (tls) {
    tls_ = SSL_CTX_new(TLS_server_method());
    tls->configure_server(tls_);
  }
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, read back below, so servers running side by side do
  // not clash.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0)
    throw std::runtime_error("loopback server: bind/listen failed");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    // The flag and the shutdowns share one lock with accept_loop(), so a new connection is either
    // in the set and shut down here, or sees the flag and is closed there.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  ::shutdown(listen_fd_, SHUT_RDWR);
  // The acceptor goes first because it is what adds to connections_; after this join the list can
  // no longer change.
  acceptor_.join();
  for (auto& t : connections_) t.join();
  ::close(listen_fd_);
  if (tls_) SSL_CTX_free(tls_);
}

std::string LoopbackServer::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string LoopbackServer::url(const std::string& path) const {
  return std::string(tls_ ? "https://" : "http://") + host() + path;
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackServer::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

// Counts requests read in full. One is recorded before its handler runs, so true does not mean the
// reply was sent.
bool LoopbackServer::wait_for_requests(std::size_t count, int timeout_ms) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= count; });
}

void LoopbackServer::accept_loop() {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(mutex_);
    if (fd < 0 || stopping_) {
      if (fd >= 0) ::close(fd);
      // An interrupted or aborted accept is retried; other errors end the loop.
      if (stopping_ || (errno != EINTR && errno != ECONNABORTED)) return;
      continue;
    }
    // Inserted under the lock before the thread starts, so the erase at the end of serve() cannot
    // come first.
    open_fds_.insert(fd);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  // A client that gives up early (a timeout on a loaded machine) closes its
  // end: the TLS handshake, writes and shutdown then fail with EPIPE instead
  // of ending the test binary.
  process::SigpipeGuard guard;
  Connection conn{fd, nullptr};
  if (tls_) {
    conn.ssl = SSL_new(tls_);
    SSL_set_fd(conn.ssl, fd);
  }
  RecordedRequest request;
  bool ok = (!conn.ssl || SSL_accept(conn.ssl) == 1) && read_request(conn, request);
  if (ok) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    changed_.notify_all();
    // Runs without the lock, so a handler may call requests(). Connections can run it at the same
    // time, so state it shares needs its own locking.
    ScriptedReply reply = handler_(request);
    auto wait_for_stop = [this] {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_; });
    };
    if (reply.stall == ScriptedReply::Stall::BeforeHeaders) {
      wait_for_stop();
    } else {
      std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
      bool has_length = false;
      for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        // A scripted length is kept as given, so a reply can announce a size that differs from its
        // body.
        has_length = has_length || lower(name) == "content-length";
      }
      if (reply.chunked) head += "Transfer-Encoding: chunked\r\n";
      else if (!has_length) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      head += "Connection: close\r\n\r\n";
      if (reply.stall == ScriptedReply::Stall::MidBody) {
        // With a 10-byte body and 4 bytes before the stall, the client is told 10 and waits for
        // the other 6.
        if (conn.write_all(head) && conn.write_all(std::string_view(reply.body).substr(0, reply.bytes_before_stall)))
          wait_for_stop();
      } else if (reply.chunked) {
        bool sent = conn.write_all(head);
        for (std::size_t at = 0; sent && at < reply.body.size(); at += 4096) {
          auto piece = std::string_view(reply.body).substr(at, 4096);
          char size_line[32];
          std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
          sent = conn.write_all(size_line) && conn.write_all(piece) && conn.write_all("\r\n");
        }
        if (sent) conn.write_all("0\r\n\r\n");
      } else if (conn.write_all(head) && conn.write_all(reply.body) && conn.ssl) {
        // Sends the TLS close notice, which tells the client that the stream ended on purpose and
        // was not cut off.
        SSL_shutdown(conn.ssl);
      }
    }
  } else if (tls_) {
    // OpenSSL keeps errors in a per-thread queue; a failed handshake may have left some there.
    ERR_clear_error();
  }
  if (conn.ssl) SSL_free(conn.ssl);
  {
    std::lock_guard lock(mutex_);
    // Erased before the close: once closed, the number can be reused, and the destructor would
    // shut down an unrelated descriptor.
    open_fds_.erase(fd);
  }
  ::close(fd);
}

}  // namespace zarn::testing
