// Builds the application context from the generated constant data; the only
// logic here is the grant check, a binary search over the sorted grants.
#include "config/AppContext.hpp"

#include <algorithm>

#include "config/AppContextData.hpp"

namespace zarn::config {

namespace data = generated;

// Matches the whole string byte for byte, so a prefix or a different case is refused, and an empty
// list grants nothing. The search compares with string_view's `<`, so the generated list must be
// in that same order; an entry out of place could be missed and its command refused.
bool AppContext::is_granted(std::string_view ipc_command) const {
  return std::binary_search(capability.commands.begin(), capability.commands.end(), ipc_command);
}

AppContext build_app_context() {
  // Designated initializers must follow the order in which the structs declare their fields, so a
  // field moved there has to move here too; one left out still compiles and silently takes its
  // default. The views and spans only point at the generated data, so copying the context copies
  // no text, pixels or grants.
  AppContext context{
      .product_name = data::kProductName,
      .version = data::kVersion,
      .identifier = data::kIdentifier,
      .description = data::kDescription,
      .library_name = data::kLibraryName,
      .window = WindowConfig{.label = data::kWindowLabel,
                             .url = data::kWindowUrl,
                             .title = data::kWindowTitle,
                             .width = data::kWindowWidth,
                             .height = data::kWindowHeight,
                             .min_width = data::kWindowMinWidth,
                             .min_height = data::kWindowMinHeight,
                             .decorations = data::kWindowDecorations,
                             .additional_browser_args = data::kAdditionalBrowserArgs},
      .deep_link_schemes = data::kDeepLinkSchemes,
      .updater_endpoint = data::kUpdaterEndpoint,
      .updater_pubkey = data::kUpdaterPubkey,
      .icon = Icon{.width = data::kIconWidth, .height = data::kIconHeight, .rgba = data::kIconRgba},
      .assets = &assets::embedded_assets(),
      .authors = data::kAuthors,
      .updater_install_mode = data::kUpdaterInstallMode,
      .csp = data::kHasCsp ? std::optional<std::string_view>(data::kCsp) : std::nullopt,
      .asset_protocol_scope = data::kAssetProtocolScope,
      .capability = Capability{.identifier = data::kCapabilityIdentifier,
                               .window = data::kCapabilityWindow,
                               .local_only = data::kCapabilityLocal,
                               .commands = data::kGrantedCommands},
  };
  return context;
}

}  // namespace zarn::config
