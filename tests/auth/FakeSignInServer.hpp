// The sign-in server of the auth tests, on loopback HTTPS: its token
// endpoint does what a real one checks. An authorization-code grant must
// carry the code it issued, our client id, the redirect URI and a verifier
// whose S256 hash is the challenge of the authorize URL; a refresh grant must
// carry the refresh token it issued last, and gets a new one (rotation).
// Anything else is a 400 invalid_grant. A test may script other answers.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "auth/AuthConfig.hpp"
#include "support/LoopbackServer.hpp"

namespace zarn::testing {

inline constexpr const char* kTestClientId = "Cl1ent0123456789abcdefghijKLMNOP";
inline constexpr const char* kIssuedCode = "code-9f2Kq";

class FakeSignInServer {
 public:
  explicit FakeSignInServer(const TestAuthority& tls);

  // Settings that point the sign-in here, trusting the test's authority.
  auth::AuthConfig config(long total_timeout_ms = 10'000) const;

  // The challenge of the authorize URL that the code belongs to.
  void expect_challenge(std::string challenge);
  // The refresh token the next refresh grant must carry.
  void set_issued_refresh_token(std::string token);
  std::string issued_refresh_token() const;
  // Replaces the endpoint's own answers until cleared.
  void script(std::optional<ScriptedReply> reply);

  std::string access_token_of(int exchange) const { return "at-" + std::to_string(exchange); }
  std::string id_token() const;  // {"sub":"u-1","email":"ada@example.test","name":"Ada"}

  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  std::size_t request_count() const { return server_.request_count(); }
  const LoopbackServer& server() const { return server_; }

  // The fields of a form body, decoded.
  static std::map<std::string, std::string> form_fields(const std::string& body);

 private:
  ScriptedReply answer(const RecordedRequest& request);

  mutable std::mutex mutex_;
  std::string challenge_;
  std::string issued_refresh_;
  std::optional<ScriptedReply> scripted_;
  int exchanges_ = 0;
  std::string ca_file_;
  LoopbackServer server_;  // last: its threads call answer()
};

}  // namespace zarn::testing
