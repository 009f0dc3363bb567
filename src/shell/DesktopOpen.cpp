/*
 * Checks links and file paths and hands those that pass to an opener callback as URIs. A link goes
 * through external_url, which returns either the text unchanged or a refusal, so the opener runs
 * only after the scheme and shape checks. A path is first mapped by open_path_target, then tested
 * for existence and turned into a file URI. The opener is a parameter, and gio_opener supplies the
 * one that asks GIO. Failures come back as text in std::expected, and no state is kept between
 * calls.
 */
#include "shell/DesktopOpen.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/process/Environment.hpp"

namespace zarn::shell {
namespace {

constexpr std::string_view kAllowedSchemes[] = {"http", "https", "mailto"};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a UTF-8 byte can have.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool scheme_char(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

// The scheme of an absolute URI (RFC 3986: a letter, then letters, digits,
// "+", "-" or "."), or empty when the text does not start with one.
std::string_view scheme_of(std::string_view url) {
  auto colon = url.find(':');
  // A colon at position 0 would leave an empty scheme, and front() below must not be called on an
  // empty view.
  if (colon == std::string_view::npos || colon == 0) return {};
  auto scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
  if (!std::all_of(scheme.begin(), scheme.end(), [](char c) { return scheme_char(static_cast<unsigned char>(c)); })) return {};
  return scheme;
}

// Takes ownership of the error: the message is copied before g_error_free releases it, so the
// caller must not use the pointer afterwards.
std::string gerror_text(GError* error, std::string_view fallback) {
  std::string text = error && error->message ? error->message : std::string(fallback);
  if (error) g_error_free(error);
  return text;
}

}  // namespace

DesktopOpener gio_opener() {
  return [](const std::string& uri) -> std::expected<void, std::string> {
    GError* error = nullptr;
    // GIO sets the error only when the launch returns false, so the success path has nothing to
    // free.
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
    return std::unexpected(gerror_text(error, "no application is set to open it"));
  };
}

std::expected<std::string, std::string> external_url(std::string_view url) {
  auto scheme = scheme_of(url);
  if (scheme.empty()) return std::unexpected(std::string("Not a link: only http, https and mailto links can be opened"));
  auto name = lower(scheme);
  if (std::find(std::begin(kAllowedSchemes), std::end(kAllowedSchemes), name) == std::end(kAllowedSchemes))
    return std::unexpected(fmt::format("Links of the kind \"{}:\" are not opened: only http, https and mailto", name));
  // Bytes from 0x80 up pass, so unescaped UTF-8 in a link is not refused.
  bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
  if (!clean) return std::unexpected(std::string("Not a link: it holds blanks or control characters"));
  auto rest = url.substr(scheme.size() + 1);
  if (name != "mailto" && (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/'))
    return std::unexpected(fmt::format("Not a link: \"{}:\" needs a host", name));
  if (name == "mailto" && rest.empty()) return std::unexpected(std::string("Not a link: \"mailto:\" needs an address"));
  return std::string(url);
}

std::string wsl_windows_path(std::string_view path, std::optional<std::string_view> distro) {
  auto backslashed = [](std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  };
  auto strip_leading = [](std::string_view text) {
    while (text.starts_with('/')) text.remove_prefix(1);
    return text;
  };
  // The drive is one character (of any UTF-8 length) right after "/mnt/",
  // followed by "/" or by the end.
  constexpr std::string_view mnt = "/mnt/";
  if (path.starts_with(mnt) && path.size() > mnt.size()) {
    auto lead = static_cast<unsigned char>(path[mnt.size()]);
    std::size_t width = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    // The lead byte alone gave the width, so a sequence cut short at the end of the path could
    // point past it; the minimum keeps the index in range.
    std::size_t after = std::min(path.size(), mnt.size() + width);
    // "/mnt/c/Users/a" has "/" after the drive and becomes "C:\Users\a", and "/mnt/c" becomes
    // "C:\". In "/mnt/data" the "d" is followed by "a", so the path falls through to the share
    // form.
    if (after == path.size() || path[after] == '/') {
      std::string drive(path.substr(mnt.size(), after - mnt.size()));
      if (drive.size() == 1 && drive[0] >= 'a' && drive[0] <= 'z') drive[0] = static_cast<char>(drive[0] - 'a' + 'A');
      return fmt::format("{}:\\{}", drive, backslashed(strip_leading(path.substr(after))));
    }
  }
  return fmt::format("\\\\wsl.localhost\\{}\\{}", distro.value_or("Ubuntu"), backslashed(strip_leading(path)));
}

std::string open_path_target(std::string_view path, std::optional<std::string_view> shell,
                             std::optional<std::string_view> distro, std::string_view search_path) {
  if (shell && *shell == "wsl" && process::find_program("wsl.exe", search_path)) return wsl_windows_path(path, distro);
  return std::string(path);
}

std::expected<void, std::string> open_external(std::string_view url, const DesktopOpener& opener) {
  auto checked = external_url(url);
  if (!checked) return std::unexpected(checked.error());
  return opener(*checked);
}

std::expected<void, std::string> open_path(std::string_view path, std::optional<std::string_view> shell,
                                           std::optional<std::string_view> distro, std::string_view search_path,
                                           const DesktopOpener& opener) {
  auto target = open_path_target(path, shell, distro, search_path);
  std::filesystem::path file(target);
  std::error_code error;
  // The error_code overload returns false instead of throwing, so a path that cannot be examined
  // is reported like a missing one.
  if (target.empty() || !file.is_absolute() || !std::filesystem::exists(file, error))
    return std::unexpected(fmt::format("No such file or folder: {}", target));
  GError* gerror = nullptr;
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, &gerror);
  if (!uri) return std::unexpected(gerror_text(gerror, "cannot name the path as a file URI"));
  std::string text(uri);
  // GLib allocated the URI, so it is copied and freed before the opener runs; an opener that
  // throws cannot leak it.
  g_free(uri);
  return opener(text);
}

}  // namespace zarn::shell
