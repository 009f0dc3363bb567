// A web context whose website data and cache live in folders of their own,
// or only in memory when there is nowhere to keep them.
#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>

namespace zarn::framework {

// Null folders: nothing is kept. The caller owns the returned context.
WebKitWebContext* new_web_context(const std::filesystem::path* data, const std::filesystem::path* cache);

}  // namespace zarn::framework
