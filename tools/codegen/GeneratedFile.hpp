// Helpers shared by the build-time generators (asset table, app context):
// C++ string literals that survive any byte, and output files replaced only
// when their text changes, so an unchanged table is not recompiled.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zarn::codegen {

// A C++ string literal holding exactly these bytes: printable ASCII as is,
// everything else (and the quote and backslash) as three-digit octal escapes,
// which never run into a following digit the way hex escapes do.
std::string cpp_string_literal(std::string_view bytes);

// Writes through a temporary file and a rename; leaves the file untouched
// (and its time stamp too) when it already holds exactly these bytes.
std::expected<void, std::string> write_if_changed(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes);
std::expected<void, std::string> write_if_changed(const std::filesystem::path& path,
                                                  std::string_view text);

std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

}  // namespace zarn::codegen
