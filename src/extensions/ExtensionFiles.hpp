// Direct access to extension folders outside the scheme: reading one file of
// a valid extension as text, and showing the user root in the desktop's file
// manager.
#pragma once
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/core/AppHandle.hpp"

namespace zarn::extensions {

std::expected<std::string, std::string> read_extension_file(AppHandle& app, const std::string& id,
                                                            const std::string& rel);

// Opens `folder` with the desktop's default handler; the error is the opener's text.
using FolderOpener = std::function<std::expected<void, std::string>(const std::filesystem::path& folder)>;
std::expected<void, std::string> open_with_desktop(const std::filesystem::path& folder);

std::expected<void, std::string> open_extensions_dir(AppHandle& app, const FolderOpener& opener = open_with_desktop);

}  // namespace zarn::extensions
