// The commands behind the extension store: fetching the catalog, installing
// an extension from its archive URL (checked against its SHA-256 digest) and
// removing a user-installed extension. Each returns one error text on failure.
#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "extensions/ExtensionInfo.hpp"
#include "extensions/ZipInstall.hpp"
#include "framework/core/AppHandle.hpp"

namespace zarn::extensions {

// Time limits and size caps of the store's requests. The app uses the
// defaults; a test registers its own record in the app's managed state.
struct StoreLimits {
  long connect_timeout_ms = 10'000;
  long download_timeout_ms = 60'000;
  long catalog_timeout_ms = 30'000;
  std::uint64_t catalog_max_bytes = 8ull << 20;    // 8 MiB
  std::uint64_t archive_max_bytes = 256ull << 20;  // 256 MiB
  UnpackLimits unpack;
  std::string ca_file;  // trusted instead of the system store (tests)
};

StoreLimits store_limits(AppHandle& app);

// The catalog document as text (invalid UTF-8 replaced), not parsed.
std::expected<std::string, std::string> fetch_catalog(AppHandle& app, const std::string& url);

// Downloads, verifies and installs into <user root>/<id>; returns the record
// that the following listing gives for `id`.
std::expected<ExtensionInfo, std::string> install_extension(AppHandle& app, const std::string& url,
                                                            const std::string& sha256, const std::string& id);

// Removes the user-installed folder of `id`; bundled extensions are never touched.
std::expected<void, std::string> remove_extension(AppHandle& app, const std::string& id);

// Lower-case hexadecimal SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

}  // namespace zarn::extensions
