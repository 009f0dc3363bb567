#include "extensions/ExtensionDownloads.hpp"

#include "extensions/ExtensionListing.hpp"
#include "extensions/FileScheme.hpp"
#include "extensions/PageHost.hpp"

namespace zarn::extensions {

std::string downloading_extension(AppHandle& app, std::string_view uri) {
  constexpr std::string_view kPrefix = "blob:zarnext://";
  if (!uri.starts_with(kPrefix)) return {};
  std::string_view host = uri.substr(kPrefix.size());
  auto end = host.find('/');
  if (end == std::string_view::npos) return {};
  host = host.substr(0, end);
  // The id whose own host this is: only the one way of writing it counts.
  std::string id = percent_decode(host);
  if (id.empty() || page_host(id) != host) return {};
  // Only a frame of the extension's own origin ("embeds") makes such blobs;
  // the pages of one without it run in an opaque origin.
  auto folder = find_served_folder(app, id);
  return folder && folder->saves_files && folder->own_origin ? id : std::string();
}

}  // namespace zarn::extensions
