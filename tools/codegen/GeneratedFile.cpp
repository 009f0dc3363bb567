// C++ literals and whole-file writes for the generators.
#include "tools/codegen/GeneratedFile.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zarn::codegen {

// Supplies the generators with string literals, whole-file reads and writes that leave unchanged
// files alone. write_if_changed uses read_file to compare the old contents, then writes a
// temporary file and renames it over the target; the text overload forwards to the byte one.
std::string cpp_string_literal(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      out.push_back(c);
    } else {
      out.push_back('\\');
      // Always three octal digits, the most an escape can take, so a digit that follows is not
      // swallowed: a newline and then 1 becomes \0121.
      out.push_back(static_cast<char>('0' + ((byte >> 6) & 7)));
      out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
      out.push_back(static_cast<char>('0' + (byte & 7)));
    }
  }
  out.push_back('"');
  return out;
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + path.string() + ": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  return bytes;
}

std::expected<void, std::string> write_if_changed(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
  const std::string_view wanted(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    auto current = read_file(path);
    // Returning here keeps the file's modification time, so steps that depend on it need not
    // rerun. If the old file cannot be read, it is simply written anew.
    if (current && *current == wanted) return {};
  }
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

  std::filesystem::path temp = path;
  // The temporary sits beside the target, so the rename stays within one folder.
  temp += ".tmp";
  {
    // The enclosing block closes the stream before the rename, and a failed write returns with the
    // old target still in place.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected("cannot write " + temp.string() + ": " + std::strerror(errno));
    out.write(wanted.data(), static_cast<std::streamsize>(wanted.size()));
    out.flush();
    if (!out) return std::unexpected("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) return std::unexpected("cannot replace " + path.string() + ": " + ec.message());
  return {};
}

std::expected<void, std::string> write_if_changed(const std::filesystem::path& path,
                                                  std::string_view text) {
  return write_if_changed(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace zarn::codegen
