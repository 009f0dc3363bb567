// A certificate authority made by the test run: its root certificate (as a
// PEM file that the client under test trusts) and a server certificate for
// 127.0.0.1 and localhost signed by it. Two authorities are unrelated, so a
// client that trusts one must refuse a server of the other.
#pragma once
#include <openssl/ssl.h>

#include <filesystem>
#include <string>

namespace zarn::testing {

class TestAuthority {
 public:
  // Writes the root certificate into `dir` as "<name>-ca.pem".
  TestAuthority(const std::filesystem::path& dir, const std::string& name);
  ~TestAuthority();
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  const std::string& ca_file() const { return ca_file_; }
  // Loads the server certificate and key into a server context.
  void configure_server(SSL_CTX* context) const;

 private:
  EVP_PKEY* ca_key_ = nullptr;
  X509* ca_cert_ = nullptr;
  EVP_PKEY* server_key_ = nullptr;
  X509* server_cert_ = nullptr;
  std::string ca_file_;
};

}  // namespace zarn::testing
