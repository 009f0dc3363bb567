// The one HTTP client of the program's own requests (extension catalog and
// downloads, usage events, sign-in tokens), over libcurl. Each use sets its
// own user agent and time limits; every request is http or https only
// (redirects included), TLS peers are always verified, and nothing here logs
// a URL or a body, since URLs can carry secrets in their query.
//
// A Client is a small value: it holds the options, and every request builds
// its own transfer, so one Client may be used from many threads at once.
// Requests block the calling thread until the answer or a time limit: call
// them from the runtime's blocking pool, never from the main thread.
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::http {

// The product user agent of the program's own requests.
inline constexpr std::string_view kAppUserAgent = "Zarn/1.0.0";

struct ClientOptions {
  std::string user_agent;            // empty: no User-Agent header is sent at all
  long connect_timeout_ms = 0;       // 0: libcurl's own connect limit
  long total_timeout_ms = 0;         // 0: no limit on the whole request
  bool follow_redirects = false;     // up to 10 hops, each http or https
  std::uint64_t max_body_bytes = 0;  // 0: no cap on the response body
  std::string ca_file;               // PEM bundle trusted instead of the system store (tests)
  bool https_only = false;           // refuse http, also on redirects
  // Abort when fewer than this many bytes a second arrive for
  // low_speed_time_s seconds (0: no such limit).
  long low_speed_limit_bytes = 0;
  long low_speed_time_s = 0;
};

// Watches a response body as it arrives (a download's progress). `on_start`
// runs once, before the first bytes, with the announced length if any.
struct BodyProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> on_start;
  std::function<void(std::size_t chunk_bytes)> on_chunk;
};

// Sets the product user agent on options being built.
void apply_app_user_agent(ClientOptions& options);

struct Header {
  std::string name, value;
};

struct Response {
  long status = 0;
  std::string body;  // raw bytes
  bool is_success() const { return status >= 200 && status <= 299; }
};

struct Failure {
  enum class Kind {
    Refused,    // the URL was refused before anything was sent
    Transport,  // address, connection, TLS or protocol error
    TimedOut,   // a time limit ran out
    TooLarge,   // the body passed max_body_bytes
  };
  Kind kind = Kind::Transport;
  // True when the failure came after the final response's headers, that is
  // while its body was read; `status` is then that response's code.
  bool in_body = false;
  long status = 0;
  std::string text;
};

using Result = std::expected<Response, Failure>;

class Client {
 public:
  // Fails only when the HTTP library cannot be initialised.
  static std::expected<Client, std::string> build(ClientOptions options);

  Result get(const std::string& url) const;
  Result get(const std::string& url, const BodyProgress& progress) const;
  Result post(const std::string& url, std::string_view content_type, std::string_view body) const;

  const ClientOptions& options() const { return options_; }

 private:
  explicit Client(ClientOptions options) : options_(std::move(options)) {}
  Result perform(const std::string& url, const std::vector<Header>& headers, const std::string_view* post_body,
                 const BodyProgress* progress = nullptr) const;

  ClientOptions options_;
};

// The client of one of the program's own fetches of a document or file: the
// product user agent and redirects followed, over the caller's limits.
std::expected<Client, std::string> fetch_client(ClientOptions limits);

// The canonical reason phrase of a status code, or "" when it has none.
std::string_view reason_phrase(long status);
// "404 Not Found"; an unknown code gives "499 <unknown status code>".
std::string status_text(long status);
// The client's text for an error status: it names the status and the URL,
// "HTTP status client error (404 Not Found) for url (http://host/x.zip)".
std::string status_error_text(long status, std::string_view url);

}  // namespace zarn::http
