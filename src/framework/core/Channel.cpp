/*
 * Parses channel references strictly and gives text and byte messages a default form as JSON
 * strings passed to send().
 */
#include "framework/core/Channel.hpp"

#include <charconv>

#include "framework/core/Json.hpp"

namespace zarn {

std::optional<unsigned long long> parse_channel_ref(std::string_view text) {
  if (!text.starts_with(kChannelRefPrefix)) return std::nullopt;
  auto digits = text.substr(kChannelRefPrefix.size());
  if (digits.empty()) return std::nullopt;
  unsigned long long id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // Reading must stop exactly at the end: "12x" leaves a rest and a number too large for the type
  // sets `ec`, so both give none.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

bool Channel::send_text(std::string text) {
  // With `replace`, invalid UTF-8 becomes U+FFFD; the default handler would throw instead.
  return send(json(std::move(text)).dump(-1, ' ', false, json::error_handler_t::replace));
}

bool Channel::send_bytes(std::span<const std::uint8_t> bytes) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return send(json(std::move(text)).dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace zarn
