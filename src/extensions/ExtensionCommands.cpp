// The extension command group. Listing, file reads, opening the folder and
// removal run on the main thread; the catalog fetch and the install wait on
// the network and unpack archives, so they run on the blocking pool.
#include "extensions/ExtensionCommands.hpp"
#include "extensions/CatalogAddress.hpp"
#include "extensions/ExtensionFiles.hpp"
#include "extensions/ExtensionListing.hpp"
#include "extensions/ExtensionStore.hpp"
#include "framework/dispatch/CommandSpec.hpp"

namespace zarn {

namespace {

Reply list_extensions(CommandCall& call) {
  // Starts as an array so that an empty listing answers [] and not null.
  ordered_json out = ordered_json::array();
  // Listing also replaces the id-to-folder map, so this command refreshes what the file scheme
  // serves; invalid records are sent along with the valid ones.
  for (const auto& info : extensions::list_all_extensions(call.app())) out.push_back(extensions::extension_info_json(info));
  return out;
}

Reply read_extension_file(CommandCall& call) {
  auto id = call.text("id");
  auto rel = call.text("rel");
  auto text = extensions::read_extension_file(call.app(), id, rel);
  if (!text) return std::unexpected(text.error());
  // The content becomes one JSON string and is not parsed, so even a .json file arrives as text.
  return json(*text);
}

Reply open_extensions_dir(CommandCall& call) {
  if (auto opened = extensions::open_extensions_dir(call.app()); !opened) return std::unexpected(opened.error());
  return nullptr;
}

Reply ext_fetch_catalog(CommandCall& call) {
  // The address comes from the caller and not from catalog_address(), which ext_catalog_url hands
  // out separately.
  auto url = call.text("url");
  auto body = extensions::fetch_catalog(call.app(), url);
  if (!body) return std::unexpected(body.error());
  return json(*body);
}

Reply ext_catalog_url(CommandCall&) { return json(extensions::catalog_address()); }

Reply ext_install(CommandCall& call) {
  auto url = call.text("url");
  // The digest is the caller's claim about the archive; install_extension compares it with the
  // downloaded bytes before it unpacks them.
  auto sha256 = call.text("sha256");
  auto id = call.text("id");
  auto info = extensions::install_extension(call.app(), url, sha256, id);
  if (!info) return std::unexpected(info.error());
  return extensions::extension_info_json(*info);
}

Reply ext_remove(CommandCall& call) {
  auto id = call.text("id");
  if (auto removed = extensions::remove_extension(call.app(), id); !removed) return std::unexpected(removed.error());
  return nullptr;
}

// Each row ties a command name to its handler and the way it is run. A handler that waits on the
// network has to be AsyncBlocking, or it would hold up the main thread.
const CommandSpec kExtensionCommands[] = {
    {"list_extensions", CommandMode::Sync, list_extensions},
    {"read_extension_file", CommandMode::Sync, read_extension_file},
    {"open_extensions_dir", CommandMode::Sync, open_extensions_dir},
    {"ext_catalog_url", CommandMode::Sync, ext_catalog_url},
    {"ext_fetch_catalog", CommandMode::AsyncBlocking, ext_fetch_catalog},
    {"ext_install", CommandMode::AsyncBlocking, ext_install},
    {"ext_remove", CommandMode::Sync, ext_remove},
};

}  // namespace

CommandGroup extension_commands() { return kExtensionCommands; }

}  // namespace zarn
