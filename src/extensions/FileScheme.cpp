/*
 * Serves extension files for the "zarnext" scheme. A request's URI is split into host and path,
 * the path's first segment names the extension and the remainder names a file in its folder. The
 * host must equal the one page_host derives from that id before the folder is looked up and the
 * file resolved inside it. Whatever goes wrong, the caller gets the same 404 and only the log
 * names the path. A found file is read whole and sent with a type chosen by its extension.
 */
#include "extensions/FileScheme.hpp"

#include <array>
#include <fstream>
#include <iterator>

#include "extensions/ExtensionListing.hpp"
#include "extensions/ExtensionPaths.hpp"
#include "extensions/ExtensionState.hpp"
#include "extensions/PageHost.hpp"
#include "framework/core/Log.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::extensions {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogTarget = "zarnholt::ext";

// Keys are lower case and without the dot, as mime_type_for looks them up. The count must equal
// the rows: one row too few would leave an empty pair, which a name ending in "." would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kMimeTypes = {{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"md", "text/plain; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"wasm", "application/wasm"},
}};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

SchemeResponse not_found(const std::string& path) {
  log::warn(kLogTarget, "zarnext 404 {}", path);
  return SchemeResponse{404, {}, {}};
}

}  // namespace

// Bytes are gathered first and read as UTF-8 only at the end, because one character may span
// several escapes, as "%C3%A9" does.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return text::decode_lossy_utf8(bytes);
}

std::string request_path(std::string_view uri) {
  std::string_view rest = uri;
  if (auto scheme = uri.find("://"); scheme != std::string_view::npos) {
    rest = uri.substr(scheme + 3);
    auto path_start = rest.find_first_of("/?#");
    rest = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  return rest.empty() ? std::string("/") : std::string(rest);
}

std::string request_host(std::string_view uri) {
  auto scheme = uri.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = uri.substr(scheme + 3);
  return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

std::string_view mime_type_for(const fs::path& file) {
  std::string name = file.filename().string();
  auto dot = name.rfind('.');
  // A leading dot starts no extension, so ".html" gets the general type.
  if (dot == std::string::npos || dot == 0 || !text::is_valid_utf8(name)) return "application/octet-stream";
  std::string ext = name.substr(dot + 1);
  for (auto& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& [known, type] : kMimeTypes)
    if (known == ext) return type;
  return "application/octet-stream";
}

SchemeResponse serve_extension_file(AppHandle& app, const SchemeRequest& request) {
  std::string path = request_path(request.uri);
  // Browser panes and other views must never read extension files.
  if (!request.from_main_view) return not_found(path);

  std::string_view rest(path);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  // The split comes before decoding, so a "%2F" inside the first segment stays part of the id
  // instead of ending it.
  auto slash = rest.find('/');
  std::string id = percent_decode(rest.substr(0, slash));
  std::string rel = slash == std::string_view::npos ? std::string() : percent_decode(rest.substr(slash + 1));
  // Both "/<id>" and "/<id>/" lead to the index page.
  if (rel.empty()) rel = "index.html";
  if (id.empty()) return not_found(path);
  if (request_host(request.uri) != page_host(id)) return not_found(path);

  auto folder = find_served_folder(app, id);
  if (!folder) return not_found(path);
  // The path is already decoded, so "%2E%2E" is judged here as "..".
  auto file = resolve_inside(folder->dir, rel);
  if (!file) return not_found(path);
  std::ifstream in(*file, std::ios::binary);
  if (!in) return not_found(path);
  std::vector<std::uint8_t> body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return not_found(path);

  SchemeResponse response;
  response.status = 200;
  response.headers.emplace_back("Content-Type", std::string(mime_type_for(*file)));
  // A page in an opaque origin needs CORS to load its own modules and fetch
  // its own files; any other opaque page (one a page of another extension
  // makes) passes the same check. A page in its extension's own origin needs
  // none, so its files are readable by no other origin.
  if (!folder->own_origin) response.headers.emplace_back("Access-Control-Allow-Origin", "null");
  // The browser must keep to the declared type, so an extension absent from the table is not
  // guessed from the content.
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.body = std::move(body);
  log::debug(kLogTarget, "zarnext 200 {} ({} bytes)", path, response.body.size());
  return response;
}

}  // namespace zarn::extensions
