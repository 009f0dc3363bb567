// Reading and checking the configuration documents. Every failure names the
// member path ("windows[0].minWidth") so a broken edit is easy to find.
#include "tools/config-gen/AppConfigSource.hpp"

#include <algorithm>

namespace zarn::configgen {
namespace {

using Failure = std::unexpected<std::string>;

// Every other reader goes through this lookup, so a missing key or a parent of the wrong type is
// reported the same way everywhere. An empty path means the top of the document and drops the
// leading dot: "version is missing", against "windows[0].width is missing". The pointer returned
// refers into the given object, so it is valid only while that document lives unchanged.
std::expected<const json*, std::string> member(const json& object, const std::string& path,
                                               const char* name) {
  // This must come before the lookup, because find on an array or a text would yield end() and the
  // failure would wrongly say the key is missing.
  if (!object.is_object()) return Failure((path.empty() ? "the document" : path) + " is not an object");
  auto it = object.find(name);
  if (it == object.end()) return Failure((path.empty() ? "" : path + ".") + name + " is missing");
  return &*it;
}

std::expected<std::string, std::string> text(const json& object, const std::string& path, const char* name) {
  auto value = member(object, path, name);
  if (!value) return Failure(value.error());
  if (!(*value)->is_string()) return Failure((path.empty() ? "" : path + ".") + name + " is not a text");
  return (*value)->get<std::string>();
}

// Accepts whole numbers from 1 to 65535; 800.0 is refused because it is stored as a floating point
// number. The path is always followed by a dot here, so callers pass one that is not empty.
std::expected<int, std::string> size(const json& object, const std::string& path, const char* name) {
  auto value = member(object, path, name);
  if (!value) return Failure(value.error());
  // The type test comes first so that get is only reached for integers, and the range is checked
  // as long long so that a huge value is refused before it is narrowed to int.
  if (!(*value)->is_number_integer() || (*value)->get<long long>() <= 0 ||
      (*value)->get<long long>() > 65535)
    return Failure(path + "." + name + " is not a size in pixels");
  return (*value)->get<int>();
}

// Turns a JSON array into texts, refusing the whole list on the first item of another type. An
// empty array is valid and gives an empty vector. The caller passes the full path, since the value
// arrives without its name.
std::expected<std::vector<std::string>, std::string> texts(const json& value, const std::string& path) {
  if (!value.is_array()) return Failure(path + " is not a list");
  std::vector<std::string> out;
  for (const json& item : value) {
    if (!item.is_string()) return Failure(path + " holds something that is not a text");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Plugin and command names: lower case letters, digits, "_" and "-".
bool is_name(const std::string& name) {
  // all_of is true for an empty range, hence the separate test for the empty name.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Reads the single entry of "windows" and stops at the first failure, so a window is returned only
// when all its members have been checked.
std::expected<WindowSource, std::string> read_window(const json& app) {
  auto windows = member(app, "", "windows");
  if (!windows) return Failure(windows.error());
  if (!(*windows)->is_array() || (*windows)->size() != 1)
    return Failure("windows must list exactly one window");
  const json& w = (**windows)[0];
  const std::string at = "windows[0]";
  WindowSource out;
  // Each pair ties a field of the result to its JSON key. Only the first names std::pair; the
  // braces after it take its type, so all fields in one list must have the same type.
  for (auto [field, name] : {std::pair{&out.label, "label"}, {&out.url, "url"}, {&out.title, "title"},
                             {&out.additional_browser_args, "additionalBrowserArgs"}}) {
    auto value = text(w, at, name);
    if (!value) return Failure(value.error());
    *field = *value;
  }
  for (auto [field, name] : {std::pair{&out.width, "width"}, {&out.height, "height"},
                             {&out.min_width, "minWidth"}, {&out.min_height, "minHeight"}}) {
    auto value = size(w, at, name);
    if (!value) return Failure(value.error());
    *field = *value;
  }
  // Equal sizes pass: a width of 800 with a minWidth of 800 is fine, while a minWidth of 801
  // fails.
  if (out.min_width > out.width || out.min_height > out.height)
    return Failure(at + " is smaller than its minimum size");
  auto decorations = member(w, at, "decorations");
  if (!decorations) return Failure(decorations.error());
  if (!(*decorations)->is_boolean()) return Failure(at + ".decorations is not true or false");
  out.decorations = (*decorations)->get<bool>();
  return out;
}

// Flattens the permissions object, which maps each plugin to a list of commands, into one sorted
// list of full command names. Whether the named window exists is left to read_app_config, which
// knows the window's label.
std::expected<CapabilitySource, std::string> read_capability(const json& capability) {
  CapabilitySource out;
  auto identifier = text(capability, "capability", "identifier");
  if (!identifier) return Failure(identifier.error());
  out.identifier = *identifier;

  auto windows = member(capability, "capability", "windows");
  if (!windows) return Failure(windows.error());
  auto window_list = texts(**windows, "capability.windows");
  if (!window_list) return Failure(window_list.error());
  if (window_list->size() != 1) return Failure("capability.windows must name exactly one window");
  out.window = window_list->front();

  auto local = member(capability, "capability", "local");
  if (!local) return Failure(local.error());
  if (!(*local)->is_boolean()) return Failure("capability.local is not true or false");
  out.local = (*local)->get<bool>();

  auto permissions = member(capability, "capability", "permissions");
  if (!permissions) return Failure(permissions.error());
  if (!(*permissions)->is_object()) return Failure("capability.permissions is not an object");
  for (const auto& [plugin, commands] : (*permissions)->items()) {
    // The allowed characters leave out ":" and "|", so the joined name below can be split in only
    // one way and two different grants can't give the same text.
    if (!is_name(plugin)) return Failure("capability.permissions: bad plugin name \"" + plugin + "\"");
    auto names = texts(commands, "capability.permissions." + plugin);
    if (!names) return Failure(names.error());
    for (const std::string& command : *names) {
      if (!is_name(command))
        return Failure("capability.permissions." + plugin + ": bad command name \"" + command + "\"");
      // Plugin "store" with the list ["get", "set"] gives "plugin:store|get" and
      // "plugin:store|set".
      out.commands.push_back("plugin:" + plugin + "|" + command);
    }
  }
  // Sorting makes the result independent of the order in the document and puts equal entries side
  // by side, which the adjacent_find below relies on.
  std::sort(out.commands.begin(), out.commands.end());
  if (auto twin = std::adjacent_find(out.commands.begin(), out.commands.end()); twin != out.commands.end())
    return Failure("capability grants " + *twin + " twice");
  return out;
}

}  // namespace

// Copies the members it needs out of both documents, so the result doesn't depend on them
// afterwards. The first problem ends the reading, and keys that are not looked up here are ignored
// without a message.
std::expected<AppConfigSource, std::string> read_app_config(const json& app, const json& capability) {
  AppConfigSource out;
  for (auto [field, name] : {std::pair{&out.product_name, "productName"}, {&out.version, "version"},
                             {&out.identifier, "identifier"}, {&out.description, "description"},
                             {&out.library_name, "libraryName"}, {&out.authors, "authors"}}) {
    auto value = text(app, "", name);
    if (!value) return Failure(value.error());
    *field = *value;
  }
  auto window = read_window(app);
  if (!window) return Failure(window.error());
  out.window = std::move(*window);

  auto security = member(app, "", "security");
  if (!security) return Failure(security.error());
  auto csp = member(**security, "security", "csp");
  if (!csp) return Failure(csp.error());
  // The key has to be present even when no policy is wanted; null says so and leaves the optional
  // empty.
  if (!(*csp)->is_null() && !(*csp)->is_string()) return Failure("security.csp is neither null nor a text");
  if ((*csp)->is_string()) out.csp = (*csp)->get<std::string>();
  auto asset_protocol = member(**security, "security", "assetProtocol");
  if (!asset_protocol) return Failure(asset_protocol.error());
  auto scope = member(**asset_protocol, "security.assetProtocol", "scope");
  if (!scope) return Failure(scope.error());
  auto scope_list = texts(**scope, "security.assetProtocol.scope");
  if (!scope_list) return Failure(scope_list.error());
  out.asset_protocol_scope = std::move(*scope_list);

  // Each level is looked up with its own path, so a failure names the exact level that is missing
  // or is not an object.
  auto plugins = member(app, "", "plugins");
  if (!plugins) return Failure(plugins.error());
  auto deep_link = member(**plugins, "plugins", "deep-link");
  if (!deep_link) return Failure(deep_link.error());
  auto desktop = member(**deep_link, "plugins.deep-link", "desktop");
  if (!desktop) return Failure(desktop.error());
  auto schemes = member(**desktop, "plugins.deep-link.desktop", "schemes");
  if (!schemes) return Failure(schemes.error());
  auto scheme_list = texts(**schemes, "plugins.deep-link.desktop.schemes");
  if (!scheme_list) return Failure(scheme_list.error());
  out.deep_link_schemes = std::move(*scheme_list);

  auto updater = member(**plugins, "plugins", "updater");
  if (!updater) return Failure(updater.error());
  auto updater_windows = member(**updater, "plugins.updater", "windows");
  if (!updater_windows) return Failure(updater_windows.error());
  auto install_mode = text(**updater_windows, "plugins.updater.windows", "installMode");
  if (!install_mode) return Failure(install_mode.error());
  out.updater_install_mode = *install_mode;

  // The capability is read after the window because the comparison below needs the window's label.
  // Both sides hold exactly one window, so one comparison covers them all.
  auto granted = read_capability(capability);
  if (!granted) return Failure(granted.error());
  if (granted->window != out.window.label)
    return Failure("capability applies to window \"" + granted->window + "\", which does not exist");
  // The move comes after the failure message has had its chance to use granted->window.
  out.capability = std::move(*granted);
  return out;
}

}  // namespace zarn::configgen
