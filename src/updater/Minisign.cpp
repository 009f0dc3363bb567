/*
 * Parses minisign public keys and signatures and checks data against them with libsodium. Both
 * parsers unwrap an optional outer base64 layer, split the text into lines and copy fixed byte
 * ranges into the structs. verify compares key ids, checks the signature over the data, then calls
 * verify_trusted_comment for the second signature. version_in_trusted_comment only reads text, so
 * one of those two checks must have succeeded before its answer is relied on.
 */
#include "updater/Minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <vector>

namespace zarn::updater {

namespace {

bool sodium_ready() {
  // sodium_init returns 1 when the library was already initialised, so only a negative result is a
  // failure. The static runs it once and keeps the outcome, a failure included.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::optional<std::string> from_base64(std::string_view text) {
  std::string trimmed(text);
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r' || trimmed.back() == ' ')) trimmed.pop_back();
  // Decoded base64 is never longer than its text, so this size is enough; the real length is set
  // after decoding.
  std::string out(trimmed.size(), '\0');
  std::size_t length = 0;
  // With no ignore list and no end pointer, a character outside the alphabet fails the whole call
  // instead of yielding a shorter result. That is why trailing line ends are trimmed first.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), trimmed.data(), trimmed.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

// The views point into the caller's text, which must outlive them. A final newline adds no empty
// line: "a\nb\n" gives two lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The file text when `text` is the base64 of a comment-led file, else `text`.
std::string file_text(std::string_view text) {
  if (text.starts_with("untrusted comment:")) return std::string(text);
  if (auto decoded = from_base64(text); decoded && decoded->starts_with("untrusted comment:")) return *decoded;
  return std::string(text);
}

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view configured) {
  if (configured.empty()) return std::unexpected(std::string("no update public key is configured"));
  auto text = file_text(configured);
  auto lines = lines_of(text);
  // A comment-led file gives its second line, and a lone line is taken as the key itself. Other
  // shapes leave an empty view, which cannot supply the 42 bytes required below.
  std::string_view key_line = lines.size() >= 2 && lines[0].starts_with("untrusted comment:") ? lines[1]
                              : lines.size() == 1                                            ? lines[0]
                                                                                             : std::string_view();
  auto raw = from_base64(key_line);
  // The layout is 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all. The size must be
  // checked before the copies read at fixed offsets.
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed")
    return std::unexpected(std::string("the update public key is not a minisign public key"));
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

std::expected<Signature, std::string> parse_signature(std::string_view text) {
  auto file = file_text(text);
  auto lines = lines_of(file);
  auto bad = [](const char* why) { return std::unexpected(std::string("the update signature is malformed: ") + why); };
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:")) return bad("not a minisign signature");
  auto raw = from_base64(lines[1]);
  // Here the layout is 2 bytes of algorithm, 8 of key id and 64 of signature, 74 in all.
  if (!raw || raw->size() != 74) return bad("its signature line has the wrong size");
  Signature sig;
  auto algorithm = raw->substr(0, 2);
  if (algorithm == "ED") sig.prehashed = true;
  else if (algorithm == "Ed") sig.prehashed = false;
  else return bad("unknown signature algorithm");
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  if (!lines[2].starts_with(kTrustedPrefix)) return bad("no trusted comment");
  // The prefix is cut off, its blank included, because the global signature covers only the text
  // after it.
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = from_base64(lines[3]);
  if (!global || global->size() != 64) return bad("its global signature has the wrong size");
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

std::expected<void, std::string> verify(const PublicKey& key, const Signature& sig, std::string_view data) {
  if (!sodium_ready()) return std::unexpected(std::string("the signature library could not start"));
  // Comparing ids first gives a wrong key its own message; otherwise it would be reported as a
  // mismatch with the contents.
  if (key.key_id != sig.key_id)
    return std::unexpected(std::string("the update is signed with a different key than this build trusts"));
  int checked;
  if (sig.prehashed) {
    // The digest must have the full 64 bytes that the signer used: BLAKE2b mixes the output length
    // into the hash, so a shorter digest is not a prefix of the longer one.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    checked = crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(), key.key.data());
  } else {
    checked = crypto_sign_verify_detached(sig.signature.data(), reinterpret_cast<const unsigned char*>(data.data()),
                                          data.size(), key.key.data());
  }
  if (checked != 0) return std::unexpected(std::string("the update's signature does not match its contents"));
  return verify_trusted_comment(key, sig);
}

std::expected<void, std::string> verify_trusted_comment(const PublicKey& key, const Signature& sig) {
  if (!sodium_ready()) return std::unexpected(std::string("the signature library could not start"));
  if (key.key_id != sig.key_id)
    return std::unexpected(std::string("the update is signed with a different key than this build trusts"));
  // The signed message is the 64 raw signature bytes followed by the comment. This ties the
  // comment to that signature, so one copied from another release fails.
  std::string global(sig.signature.begin(), sig.signature.end());
  global += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(), reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0)
    return std::unexpected(std::string("the update signature's trusted comment was altered"));
  return {};
}

std::optional<std::string> version_in_trusted_comment(std::string_view comment) {
  constexpr std::string_view kField = "version:";
  while (!comment.empty()) {
    auto end = comment.find_first_of(" \t");
    auto field = comment.substr(0, end);
    // In "timestamp:1 version:1.2.0" the first field is passed over and the second gives "1.2.0".
    // A bare "version:" is skipped, as are the empty fields between repeated separators, and the
    // first match wins.
    if (field.starts_with(kField) && field.size() > kField.size()) return std::string(field.substr(kField.size()));
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace zarn::updater
