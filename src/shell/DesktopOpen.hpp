// Opening links and files with the desktop's default handler (GIO: no shell
// and no command line are involved). Only web and mail links leave the
// program, and only paths that exist are opened; a pane of a WSL shell
// names its files in the Windows form where wsl.exe is there to have made
// them (elsewhere the pane ran the local shell, so its files are ours).
#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::shell {

// Hands a URI to the desktop; the error is the opener's own text.
using DesktopOpener = std::function<std::expected<void, std::string>(const std::string& uri)>;

// GIO's default-handler launch.
DesktopOpener gio_opener();

// The URL when it may be opened (an http, https or mailto link without
// blanks or control characters), else the refusal text.
std::expected<std::string, std::string> external_url(std::string_view url);

// A WSL pane's path as Windows names it: /mnt/<drive>/rest as "<DRIVE>:\rest",
// anything else in the distribution's network share.
std::string wsl_windows_path(std::string_view path, std::optional<std::string_view> distro);

// The path open_path hands on: translated only for the shell "wsl", and
// only when `search_path` holds wsl.exe.
std::string open_path_target(std::string_view path, std::optional<std::string_view> shell,
                             std::optional<std::string_view> distro, std::string_view search_path);

std::expected<void, std::string> open_external(std::string_view url, const DesktopOpener& opener);
std::expected<void, std::string> open_path(std::string_view path, std::optional<std::string_view> shell,
                                           std::optional<std::string_view> distro, std::string_view search_path,
                                           const DesktopOpener& opener);

}  // namespace zarn::shell
