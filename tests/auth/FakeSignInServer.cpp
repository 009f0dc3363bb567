/*
 * Plays the sign-in server's token endpoint: the loopback server passes each request to answer(),
 * which returns the scripted reply if one is set and otherwise checks the decoded form against
 * what the test has announced. The test thread writes the challenge, the refresh token and the
 * script while server threads read them, so one mutex guards all three. A successful grant changes
 * that state for the next request: a code grant uses up the challenge, and both grants replace the
 * refresh token. Tests therefore announce the challenge or token before the client sends its
 * request.
 */
#include "FakeSignInServer.hpp"

#include "auth/Base64Url.hpp"
#include "auth/Pkce.hpp"
#include "auth/UrlEncoding.hpp"
#include "framework/core/Json.hpp"

namespace zarn::testing {

namespace {

ScriptedReply json_reply(int status, const char* reason, const json& body) {
  ScriptedReply reply;
  reply.status = status;
  reply.reason = reason;
  reply.headers = {{"Content-Type", "application/json"}};
  reply.body = body.dump();
  return reply;
}

ScriptedReply invalid_grant() { return json_reply(400, "Bad Request", json{{"error", "invalid_grant"}}); }

}  // namespace

// The handler keeps a pointer to this object, so the object must stay where it is while the server
// runs.
FakeSignInServer::FakeSignInServer(const TestAuthority& tls)
    : ca_file_(tls.ca_file()), server_([this](const RecordedRequest& r) { return answer(r); }, &tls) {}

auth::AuthConfig FakeSignInServer::config(long total_timeout_ms) const {
  auth::AuthConfig config;
  config.host = server_.host();
  config.client_id = kTestClientId;
  config.ca_file = ca_file_;
  config.total_timeout_ms = total_timeout_ms;
  return config;
}

void FakeSignInServer::expect_challenge(std::string challenge) {
  std::lock_guard lock(mutex_);
  challenge_ = std::move(challenge);
}

void FakeSignInServer::set_issued_refresh_token(std::string token) {
  std::lock_guard lock(mutex_);
  issued_refresh_ = std::move(token);
}

std::string FakeSignInServer::issued_refresh_token() const {
  std::lock_guard lock(mutex_);
  return issued_refresh_;
}

void FakeSignInServer::script(std::optional<ScriptedReply> reply) {
  std::lock_guard lock(mutex_);
  scripted_ = std::move(reply);
}

std::string FakeSignInServer::id_token() const {
  std::string claims = R"({"email":"ada@example.test","name":"Ada","sub":"u-1"})";
  // The first and last parts are constants, so the last one is no signature computed over these
  // claims.
  return "eyJhbGciOiJSUzI1NiJ9." + auth::base64url_encode(std::vector<std::uint8_t>(claims.begin(), claims.end())) +
         ".c2lnbmF0dXJl";
}

std::map<std::string, std::string> FakeSignInServer::form_fields(const std::string& body) {
  std::map<std::string, std::string> fields;
  std::string_view rest = body;
  while (!rest.empty()) {
    auto piece = rest.substr(0, rest.find('&'));
    auto eq = piece.find('=');
    fields[auth::decode_query_value(piece.substr(0, eq))] =
        eq == std::string_view::npos ? "" : auth::decode_query_value(piece.substr(eq + 1));
    // The last piece has no '&' after it, and min keeps the cut inside the string. For "a=1&b" the
    // first round drops 4 characters; the second drops 1, not 2, and stores b with an empty value.
    rest.remove_prefix(std::min(rest.size(), piece.size() + 1));
  }
  return fields;
}

ScriptedReply FakeSignInServer::answer(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  // Comes before the checks, so a script answers other paths too and leaves the challenge, the
  // refresh token and the counter untouched.
  if (scripted_) return *scripted_;
  if (request.method != "POST" || request.target != "/oauth/token" ||
      request.header("content-type") != "application/x-www-form-urlencoded")
    return json_reply(404, "Not Found", json{{"error", "not_found"}});
  auto fields = form_fields(request.body);
  if (fields["client_id"] != kTestClientId) return invalid_grant();
  auto grant = fields["grant_type"];
  if (grant == "authorization_code") {
    // The size is tested first because operator[] adds a missing field as "", which would raise
    // the count. Five means these three plus client_id and grant_type, so an extra field is
    // refused.
    bool ok = fields.size() == 5 && fields["code"] == kIssuedCode && fields["redirect_uri"] == "zarn://auth/callback" &&
              !challenge_.empty() && auth::s256_challenge(fields["code_verifier"]) == challenge_;
    if (!ok) return invalid_grant();
    challenge_.clear();  // a code is good once
  } else if (grant == "refresh_token") {
    if (fields.size() != 3 || issued_refresh_.empty() || fields["refresh_token"] != issued_refresh_)
      return invalid_grant();
  } else {
    return invalid_grant();
  }
  // One counter serves both grant types and is raised before use, so the first success hands out
  // at-1 and rt-1.
  ++exchanges_;
  issued_refresh_ = "rt-" + std::to_string(exchanges_);
  return json_reply(200, "OK",
                    json{{"access_token", access_token_of(exchanges_)},
                         {"id_token", id_token()},
                         {"refresh_token", issued_refresh_},
                         {"token_type", "Bearer"}});
}

}  // namespace zarn::testing
