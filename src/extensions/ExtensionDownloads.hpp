// Which extension a download of the main view comes from, told only by what
// the engine itself writes and no page chooses: a blob's address carries the
// origin of the document that made it ("blob:zarnext://<host>/<uuid>"), and
// that host is one extension's own (PageHost.hpp). A data address, a blob of
// an opaque origin ("blob:null/...") or any other address a page names says
// nothing of who started the download, so it is nobody's.
#pragma once
#include <string>
#include <string_view>

#include "framework/core/AppHandle.hpp"

namespace zarn::extensions {

// The id of the installed, valid extension whose own origin made the blob
// `uri` names, when its manifest asks for "downloads" (and "embeds", without
// which its pages have no origin of their own); "" for every other download.
std::string downloading_extension(AppHandle& app, std::string_view uri);

}  // namespace zarn::extensions
