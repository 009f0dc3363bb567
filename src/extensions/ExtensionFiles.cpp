// The desktop opener is GIO's default-handler launch: no shell is involved,
// and the folder is handed over as a file:// URI.
#include "extensions/ExtensionFiles.hpp"

#include <gio/gio.h>

#include <fstream>
#include <sstream>

#include "extensions/ExtensionListing.hpp"
#include "extensions/ExtensionPaths.hpp"
#include "base/text/Utf8Text.hpp"

namespace zarn::extensions {

std::expected<std::string, std::string> read_extension_file(AppHandle& app, const std::string& id,
                                                            const std::string& rel) {
  const ExtensionInfo* record = nullptr;
  // Kept in a local because record points into its elements and is still read when the path is
  // resolved below.
  auto list = list_all_extensions(app);
  for (const auto& info : list)
    if (info.id == id && info.valid) {
      record = &info;
      break;
    }
  if (!record) return std::unexpected("no valid extension with id " + id);
  // A link inside the folder that leads out of it gives the same error as a missing file, since
  // resolve_inside answers none for both.
  auto file = resolve_inside(record->dir, rel);
  if (!file) return std::unexpected(std::string("file not found or path escapes the extension folder"));
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::unexpected(std::string("could not open ") + text::decode_lossy_utf8(file->string()));
  std::ostringstream read;
  read << in.rdbuf();
  // Only the input stream is checked: for an empty file the insertion above sets failbit on the
  // output stream alone, so an empty file is returned as empty text.
  if (in.bad()) return std::unexpected(std::string("could not read ") + text::decode_lossy_utf8(file->string()));
  std::string content = read.str();
  if (!text::is_valid_utf8(content)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return content;
}

std::expected<void, std::string> open_with_desktop(const std::filesystem::path& folder) {
  GError* error = nullptr;
  // GLib wants an absolute path here and escapes it, so a space becomes %20. The returned string
  // is ours to free.
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &error);
  if (!uri) {
    std::string text = error ? error->message : "cannot form a file URI";
    if (error) g_error_free(error);
    return std::unexpected(text);
  }
  gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  // Freed before the result is looked at, so that both the success and the failure path release
  // it.
  g_free(uri);
  if (!ok) {
    std::string text = error ? error->message : "no application opens folders";
    if (error) g_error_free(error);
    return std::unexpected(text);
  }
  return {};
}

std::expected<void, std::string> open_extensions_dir(AppHandle& app, const FolderOpener& opener) {
  // This call also tries to create the folder, so opening it before the first install can show an
  // empty folder.
  auto root = user_extensions_dir(app.paths());
  if (!root) return std::unexpected(std::string("could not resolve the extensions directory"));
  return opener(*root);
}

}  // namespace zarn::extensions
