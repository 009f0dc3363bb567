// The dialog plugin's "open": the desktop's file chooser for files or
// folders, one or many, with a title, a starting place and filters. The
// chooser runs without blocking the loop; the call is answered when it
// closes: a path, a list of paths, or null when the user cancelled.
#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/gtk/AppCore.hpp"

namespace zarn::framework {

namespace {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// The call's options after checking. A member that is absent or null keeps the default given here,
// so an empty object asks for one file, with no title, starting place or filters.
struct OpenOptions {
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<Filter> filters;
};

// Ends the call with an error naming the member, the value found and the type expected, such as "a
// boolean" for `multiple`. It throws, so callers can use the value right after their check.
[[noreturn]] void bad_option(std::string_view member, const json& value, std::string_view expected) {
  throw ArgumentError(fmt::format("invalid args `options` for command `open`: invalid type: {}, expected {} for `{}`",
                                  describe_json(value), expected, member));
}

bool flag(const json& options, const char* member) {
  auto it = options.find(member);
  if (it == options.end() || it->is_null()) return false;
  if (!it->is_boolean()) bad_option(member, *it, "a boolean");
  return it->get<bool>();
}

std::optional<std::string> text(const json& options, const char* member) {
  auto it = options.find(member);
  if (it == options.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) bad_option(member, *it, "a string");
  return it->get<std::string>();
}

// One malformed entry rejects the whole call instead of being skipped. A missing name becomes an
// empty string and missing extensions an empty list.
std::vector<Filter> filters(const json& options) {
  std::vector<Filter> out;
  auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return out;
  if (!it->is_array()) bad_option("filters", *it, "a sequence");
  for (const auto& entry : *it) {
    if (!entry.is_object()) bad_option("filters", entry, "a map");
    Filter filter;
    filter.name = text(entry, "name").value_or("");
    auto extensions = entry.find("extensions");
    if (extensions != entry.end() && !extensions->is_null()) {
      if (!extensions->is_array()) bad_option("extensions", *extensions, "a sequence");
      for (const auto& e : *extensions) {
        if (!e.is_string()) bad_option("extensions", e, "a string");
        filter.extensions.push_back(e.get<std::string>());
      }
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// Checks everything before any GTK object exists, so a throw from here leaves no chooser to clean
// up.
OpenOptions read_options(PluginCall& call) {
  json options = call.args.record("options");
  if (!options.is_object()) bad_option("options", options, "a map");
  OpenOptions out;
  out.directory = flag(options, "directory");
  out.multiple = flag(options, "multiple");
  out.title = text(options, "title");
  out.default_path = text(options, "defaultPath");
  // The chooser would start where the name is cut.
  if (out.default_path && out.default_path->find('\0') != std::string::npos)
    throw ArgumentError("invalid args `options` for command `open`: path contained an unexpected NUL byte for "
                        "`defaultPath`");
  out.filters = filters(options);
  return out;
}

// Has to outlive the command handler, which returns while the chooser is still open. It holds its
// own ResolverPtr for the late answer, and on_response frees it.
struct OpenDialog {
  GtkFileChooserNative* chooser = nullptr;
  ResolverPtr resolver;
  bool multiple = false;
};

// Takes back ownership of the OpenDialog, so it may run only once per chooser. The chooser is
// released last, after its file names have been read.
void on_response(GtkNativeDialog*, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->chooser);
  // Stays null unless the user accepts, so a cancelled dialog gives null even with `multiple`, not
  // an empty list.
  json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (open->multiple) {
      answer = json::array();
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      // The JSON copies each name; the list and its strings are ours and are freed right after.
      for (GSList* n = names; n; n = n->next) answer.push_back(static_cast<const char*>(n->data));
      g_slist_free_full(names, g_free);
    } else if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      answer = name;
      g_free(name);
    }
  }
  open->resolver->resolve(std::move(answer));
  g_object_unref(open->chooser);
}

// Picks the closest place that exists. For "/home/u/docs/new.txt" with no such file, the first two
// tests fail and the chooser opens in "/home/u/docs"; if that folder is missing too, GTK's own
// choice stands.
void start_at(GtkFileChooser* chooser, const std::string& path) {
  namespace fs = std::filesystem;
  // With an error code the filesystem tests return false on failure instead of throwing, so an
  // unreadable path just falls through to the next case.
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
  } else if (fs::exists(path, ec)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  } else if (auto parent = fs::path(path).parent_path(); !parent.empty() && fs::is_directory(parent, ec)) {
    // A bare name such as "new.txt" has an empty parent and sets nothing.
    gtk_file_chooser_set_current_folder(chooser, parent.c_str());
  }
}

}  // namespace

void add_dialog_commands(CallRouter& router, AppCore& app) {
  router.add_plugin_command("plugin:dialog|open", [&app](PluginCall& call) -> std::optional<Reply> {
    OpenOptions options = read_options(call);
    MainWindow* main = app.main_window();
    GtkWindow* parent = main ? main->window() : nullptr;
    auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // The null labels leave the buttons with GTK's default texts.
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        options.title ? options.title->c_str() : nullptr, parent, action, nullptr, nullptr);
    auto* file_chooser = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_select_multiple(file_chooser, options.multiple);
    // on_response asks for file names rather than URIs, and only local files have one.
    gtk_file_chooser_set_local_only(file_chooser, TRUE);
    if (options.default_path) start_at(file_chooser, *options.default_path);
    for (const auto& f : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      if (!f.name.empty()) gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& extension : f.extensions) {
        // "png" becomes the pattern "*.png", while "*" stays as it is: "*.*" would leave out names
        // without a dot.
        auto pattern = extension == "*" ? std::string("*") : "*." + extension;
        gtk_file_filter_add_pattern(filter, pattern.c_str());
      }
      gtk_file_chooser_add_filter(file_chooser, filter);
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    // Ownership passes to the "response" handler, which must be connected before the chooser is
    // shown.
    auto* open = new OpenDialog{chooser, call.invoke.resolver, options.multiple};
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), open);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return std::nullopt;  // answered when the chooser closes
  });
}

}  // namespace zarn::framework
