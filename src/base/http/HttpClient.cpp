// One libcurl easy transfer per request. The scheme check is made on the URL
// before anything is sent so that file://, ftp:// and the like get a clear
// text, and libcurl's own protocol lists refuse them again on redirects.
#include "base/http/HttpClient.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace zarn::http {

namespace {

constexpr const char* kAllowedProtocols = "http,https";
constexpr long kMaxRedirects = 10;

// The library's global set-up runs once, however many threads build clients. Its result is kept,
// so after a failed first attempt later builds fail too, without another try.
bool init_library() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

// The URL's scheme, or the error text that refuses it.
std::expected<void, std::string> check_scheme(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) return std::unexpected(std::string("out of memory"));
  // With this flag the parser also accepts schemes libcurl does not support, so such a URL reaches
  // the check below and gets the text that names its scheme.
  CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return std::unexpected(fmt::format("invalid URL: {}", curl_url_strerror(rc)));
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme)
    return std::unexpected(std::string("invalid URL: no scheme"));
  std::string s(scheme);
  curl_free(scheme);
  if (s != "http" && s != "https")
    return std::unexpected(fmt::format("unsupported URL scheme: {} (only http and https are allowed)", s));
  return {};
}

// What one request's callbacks share with perform(): it lives on perform()'s stack, and libcurl
// hands its address back to them as `user`.
struct Transfer {
  CURL* handle = nullptr;
  const BodyProgress* progress = nullptr;
  bool started = false;
  std::uint64_t max_body = 0;
  bool follow = false;
  std::string body;
  bool too_large = false;
  bool headers_complete = false;
  long last_status = 0;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Checked before the append, so the body never grows past the cap: with a cap of 10 and 8 bytes
  // held, a chunk of 2 is kept and a chunk of 3 refused. The flag tells kind_of() why the write
  // failed.
  if (t->max_body && t->body.size() + n > t->max_body) {
    t->too_large = true;
    return 0;  // aborts the transfer with a write error
  }
  if (t->progress && !t->started) {
    t->started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t->progress->on_start)
      t->progress->on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
  }
  t->body.append(data, n);
  if (t->progress && t->progress->on_chunk) t->progress->on_chunk(n);
  return n;
}

// Notes where the final response's headers end, so that a failure after it
// counts as a failure to read the body.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // Each response of the transfer opens with a status line, interim and redirect ones included, so
  // the state starts over here. In "HTTP/1.1 404 Not Found" the digits after the first blank give
  // 404.
  if (line.starts_with("HTTP/")) {
    t->headers_complete = false;
    long code = 0;
    auto space = line.find(' ');
    if (space != std::string_view::npos)
      for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        code = code * 10 + (line[i] - '0');
    t->last_status = code;
  } else if (line == "\r\n" || line == "\n") {
    // The blank line after a 1xx, or after a 3xx while redirects are followed, does not count as
    // the end of the final headers. With redirects off, a 302 is itself the answer and does count.
    bool interim = t->last_status >= 100 && t->last_status < 200;
    bool redirect = t->follow && t->last_status >= 300 && t->last_status < 400;
    t->headers_complete = !interim && !redirect;
  }
  return size * count;
}

Failure::Kind kind_of(CURLcode rc, const Transfer& t) {
  // Tested first, because a refusal by on_body() arrives here as a plain write error, which would
  // otherwise end as Transport.
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) return Failure::Kind::TooLarge;
  if (rc == CURLE_OPERATION_TIMEDOUT) return Failure::Kind::TimedOut;
  if (rc == CURLE_UNSUPPORTED_PROTOCOL) return Failure::Kind::Refused;
  return Failure::Kind::Transport;
}

}  // namespace

void apply_app_user_agent(ClientOptions& options) { options.user_agent = std::string(kAppUserAgent); }

std::expected<Client, std::string> Client::build(ClientOptions options) {
  if (!init_library()) return std::unexpected(std::string("could not initialise the HTTP library"));
  return Client(std::move(options));
}

std::expected<Client, std::string> fetch_client(ClientOptions limits) {
  apply_app_user_agent(limits);
  limits.follow_redirects = true;
  return Client::build(std::move(limits));
}

Result Client::get(const std::string& url) const { return perform(url, {}, nullptr); }

Result Client::get(const std::string& url, const BodyProgress& progress) const {
  return perform(url, {}, nullptr, &progress);
}

Result Client::post(const std::string& url, std::string_view content_type, std::string_view body) const {
  // The pointer, not the content, makes perform() send a POST, so an empty body still goes out as
  // one.
  return perform(url, {Header{"content-type", std::string(content_type)}}, &body);
}

Result Client::perform(const std::string& url, const std::vector<Header>& headers,
                       const std::string_view* post_body, const BodyProgress* progress) const {
  if (auto ok = check_scheme(url); !ok) return std::unexpected(Failure{Failure::Kind::Refused, false, 0, ok.error()});
  if (options_.https_only && !url.starts_with("https://"))
    return std::unexpected(Failure{Failure::Kind::Refused, false, 0, "only https URLs are allowed here"});

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return std::unexpected(Failure{Failure::Kind::Transport, false, 0, "could not start a transfer"});
  CURL* h = easy.get();

  Transfer transfer;
  transfer.handle = h;
  transfer.progress = progress;
  transfer.max_body = options_.max_body_bytes;
  transfer.follow = options_.follow_redirects;
  char error_text[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its time limits: they are process-wide, while requests
  // may run on many threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  const char* protocols = options_.https_only ? "https" : kAllowedProtocols;
  // The first list governs the URL itself, the second the redirect targets. With https_only both
  // shrink to https, so an https answer cannot lead on to http.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  // The limit needs both a rate and a span: with 100 and 30, a transfer below 100 bytes a second
  // for 30 seconds is aborted and ends as TimedOut.
  if (options_.low_speed_limit_bytes > 0 && options_.low_speed_time_s > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_limit_bytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options_.low_speed_time_s);
  }
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options_.ca_file.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  if (!options_.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options_.user_agent.c_str());
  if (options_.connect_timeout_ms > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
  if (options_.total_timeout_ms > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options_.total_timeout_ms);
  // Lets libcurl give up early when the announced length already passes the cap; on_body()
  // enforces it when no length is announced.
  if (options_.max_body_bytes > 0)
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_body_bytes));
  if (options_.follow_redirects) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  }

  curl_slist* header_list = nullptr;
  for (const auto& header : headers)
    header_list = curl_slist_append(header_list, fmt::format("{}: {}", header.name, header.value).c_str());
  // libcurl does not copy the list, so the guard keeps it alive through the transfer and frees it
  // on either return.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_guard(header_list, curl_slist_free_all);
  if (header_list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list);
  if (post_body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The size must come before the body: COPYPOSTFIELDS copies that many bytes at once, so zero
    // bytes inside survive and the temporary string may go. Without the size, the copy would stop
    // at the first zero byte.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, std::string(*post_body).c_str());
  }

  CURLcode rc = curl_easy_perform(h);
  // An HTTP error status is not a failure of the transfer: a 404 or 500 comes back as a Response,
  // for the caller to check.
  if (rc != CURLE_OK) {
    Failure failure;
    failure.kind = kind_of(rc, transfer);
    failure.in_body = transfer.headers_complete;
    // Until the final headers end, last_status may belong to an interim or redirect response, so 0
    // is reported instead.
    failure.status = transfer.headers_complete ? transfer.last_status : 0;
    // libcurl's own text could speak only of a failed write here, so the limit is named. Other
    // failures use the detailed text, or the code's general one when the buffer stayed empty.
    if (failure.kind == Failure::Kind::TooLarge)
      failure.text = fmt::format("response body is larger than the limit of {} bytes", options_.max_body_bytes);
    else
      failure.text = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(rc));
    return std::unexpected(std::move(failure));
  }
  Response response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(transfer.body);
  return response;
}

}  // namespace zarn::http
