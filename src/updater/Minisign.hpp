// Minisign signatures (Ed25519), the form release builds are signed in. The
// public key is a build setting: the base64 text of the two-line public-key
// file ("untrusted comment: …" and the key line). A signature is the base64
// text of the four-line ".minisig" file. Both the file's signature and the
// global signature over the trusted comment must hold, under the same key id.
#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = true;  // "ED": over BLAKE2b-512 of the file; "Ed": over the file itself
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// From the configured text: base64 of the key file, the key file itself, or
// just its key line.
std::expected<PublicKey, std::string> parse_public_key(std::string_view configured);
// From the feed's text: base64 of the ".minisig" file, or the file itself.
std::expected<Signature, std::string> parse_signature(std::string_view text);

// Checks `data` against the signature with the key; the error says why not.
std::expected<void, std::string> verify(const PublicKey& key, const Signature& signature, std::string_view data);
// Checks only the global signature, which covers the trusted comment: what
// the comment says can be believed before the file is downloaded.
std::expected<void, std::string> verify_trusted_comment(const PublicKey& key, const Signature& signature);

// The release version a trusted comment names. Its fields are separated by
// tabs or blanks, as minisign's own ("timestamp:…<tab>file:…"); the one
// "version:1.2.0" names the version. None when no field does.
std::optional<std::string> version_in_trusted_comment(std::string_view comment);

}  // namespace zarn::updater
