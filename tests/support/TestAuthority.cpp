// Certificates are made with OpenSSL's library calls, not its command-line
// tool, so the tests need nothing beyond the libraries they link.
#include "support/TestAuthority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace zarn::testing {

namespace {

// Builds a two-level certificate chain in memory: a self-signed root, then a server certificate
// signed with the root's key. The constructor must make them in that order, because the second
// takes its issuer name and signing key from the first. The root alone is written out, as PEM for
// a client to load, while the server pair stays in memory until configure_server gives it to an
// SSL context.
EVP_PKEY* new_key() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("EC key generation failed");
  return key;
}

// The context names both certificates because "hash" and "keyid:always" are worked out from them.
// X509_add_ext stores a copy, so ext is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("bad certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* new_cert(EVP_PKEY* key, const char* common_name, long serial, X509* issuer, EVP_PKEY* issuer_key) {
  X509* cert = X509_new();
  // X.509 versions count from zero: 2 means v3, the first to allow extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Starting an hour back tolerates a small clock difference.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (!issuer) {
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server certificate's "keyid:always" copies this identifier from its issuer, so the root
    // must carry it.
    add_extension(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    add_extension(cert, signer, NID_authority_key_identifier, "keyid:always");
  }
  // Signing comes last because the signature covers every field and extension set above.
  if (!X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256())) throw std::runtime_error("signing failed");
  return cert;
}

}  // namespace

TestAuthority::TestAuthority(const std::filesystem::path& dir, const std::string& name) {
  ca_key_ = new_key();
  ca_cert_ = new_cert(ca_key_, (name + " test root").c_str(), 1, nullptr, nullptr);
  server_key_ = new_key();
  server_cert_ = new_cert(server_key_, "127.0.0.1", 2, ca_cert_, ca_key_);
  ca_file_ = (dir / (name + "-ca.pem")).string();
  FILE* out = std::fopen(ca_file_.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write " + ca_file_);
  PEM_write_X509(out, ca_cert_);
  std::fclose(out);
}

TestAuthority::~TestAuthority() {
  X509_free(server_cert_);
  EVP_PKEY_free(server_key_);
  X509_free(ca_cert_);
  EVP_PKEY_free(ca_key_);
}

void TestAuthority::configure_server(SSL_CTX* context) const {
  if (SSL_CTX_use_certificate(context, server_cert_) != 1 || SSL_CTX_use_PrivateKey(context, server_key_) != 1)
    throw std::runtime_error("server certificate not accepted");
}

}  // namespace zarn::testing
