// How a request of the window's app scheme becomes an asset: the single-page
// interface answers every path that names no file, so deep links such as
// "/settings" load index.html. The fallback order and its debug lines are the
// ones the interface's developers look for in the log.
#include <array>
#include <utility>

#include "assets/AssetTable.hpp"
#include "framework/core/Log.hpp"

namespace zarn::assets {
namespace {

constexpr std::string_view kTarget = "zarnholt::assets";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" becomes the byte; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string as_key(std::string_view candidate) {
  if (candidate.starts_with('/')) return std::string(candidate);
  return "/" + std::string(candidate);
}

std::optional<ServedAsset> try_key(const AssetTable& table, std::string key) {
  auto bytes = table.get(key);
  if (!bytes) return std::nullopt;
  std::string mime(mime_type_for(key));
  return ServedAsset{std::move(key), std::move(*bytes), std::move(mime)};
}

}  // namespace

std::string_view mime_type_for(std::string_view key) {
  struct Row {
    std::string_view extension, mime;
  };
  static constexpr std::array<Row, 15> kTypes{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"ttf", "font/ttf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"wasm", "application/wasm"},
      {"map", "application/json"},
      {"txt", "text/plain"},
  }};
  const std::size_t slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    for (const Row& row : kTypes)
      if (row.extension == extension) return row.mime;
  }
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.starts_with('/')) {
    path.erase(0, 1);
  }

  if (auto hit = try_key(table, as_key(path))) return hit;
  log::debug(kTarget, "Asset `{}` not found; fallback to {}.html", path, path);
  if (auto hit = try_key(table, as_key(path + ".html"))) return hit;
  log::debug(kTarget, "Asset `{}` not found; fallback to {}/index.html", path, path);
  if (auto hit = try_key(table, as_key(path + "/index.html"))) return hit;
  log::debug(kTarget, "Asset `{}` not found; fallback to index.html", path);
  if (auto hit = try_key(table, as_key("index.html"))) return hit;
  log::error(kTarget, "asset not found: {}", path);
  return std::nullopt;
}

}  // namespace zarn::assets
