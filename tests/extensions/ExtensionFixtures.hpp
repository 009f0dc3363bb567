// Small builders for extension tests: a call harness holding the extension
// record, files and extension folders in a scratch root, and ZIP archives made
// with libzip in memory.
#pragma once
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "extensions/ExtensionState.hpp"
#include "framework/core/Json.hpp"
#include "support/CallHarness.hpp"

namespace zarn::testing {

// A call harness whose app holds the extension record, as the program's
// setup registers it.
class ExtensionHarness : public CallHarness {
 public:
  explicit ExtensionHarness(AppPaths paths = AppPaths{}) : CallHarness(std::move(paths)) {
    app().state().manage(std::make_shared<extensions::ExtensionState>());
  }
};

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string manifest_text(const std::string& id, const std::string& name = "Demo",
                                 const std::string& entry = "index.html") {
  return ordered_json{{"id", id}, {"name", name}, {"version", "1.0.0"}, {"entry", entry}}.dump();
}

// A valid extension folder `root`/`folder` with manifest id `id` and an entry page.
inline std::filesystem::path make_extension(const std::filesystem::path& root, const std::string& folder,
                                            const std::string& id, const std::string& name = "Demo") {
  auto dir = root / folder;
  write_file(dir / "extension.json", manifest_text(id, name));
  write_file(dir / "index.html", "<p>" + id + "</p>");
  return dir;
}

struct ZipEntry {
  std::string name;
  std::string content;  // ignored for names ending in "/"
  bool encrypted = false;
};

// The bytes of a ZIP archive holding `entries` in order (deflated).
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open_from_source failed");
  zip_source_keep(buffer);
  for (const auto& entry : entries) {
    zip_int64_t index;
    if (entry.name.ends_with("/")) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      auto* data = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    if (index < 0) throw std::runtime_error(std::string("zip add failed: ") + zip_strerror(archive));
    if (entry.encrypted && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "pw") != 0)
      throw std::runtime_error("zip encryption failed");
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  std::string bytes;
  zip_stat_t st;
  zip_source_stat(buffer, &st);
  bytes.resize(st.size);
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

}  // namespace zarn::testing
