// Writes the checked configuration as a header of constant data that
// config/AppContext.cpp builds the AppContext from.
#pragma once
#include <string>

#include "tools/config-gen/AppConfigSource.hpp"
#include "tools/config-gen/IconPng.hpp"

namespace zarn::configgen {

struct UpdaterSettings {
  std::string endpoint;  // empty: not configured
  std::string pubkey;    // empty: not configured
};

std::string render_app_context_data(const AppConfigSource& config, const UpdaterSettings& updater,
                                    const RgbaImage& icon);

}  // namespace zarn::configgen
