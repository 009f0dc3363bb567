// Where the sign-in gets its secrets from. The real source is the kernel's
// (getrandom); tests hand in fixed bytes so that a whole authorize URL can
// be compared byte for byte.
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace zarn::auth {

// Fills the span completely, or answers the source's error text.
using RandomSource = std::function<std::expected<void, std::string>(std::span<std::uint8_t>)>;

RandomSource system_random();

}  // namespace zarn::auth
