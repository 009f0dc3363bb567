// The host of an extension's page addresses, "zarnext://<host>/<id>/<path>":
// each extension gets an address, and so an origin, of its own. The engine
// lower-cases a host to form the origin, so each upper-case letter is written
// "%XX" and "com.x.A" never shares the origin of "com.x.a"; the id
// "localhost" is written "%6Cocalhost", because "zarnext://localhost" was the
// address every extension once shared and its storage is nobody's.
#pragma once
#include <string>
#include <string_view>

namespace zarn::extensions {

std::string page_host(std::string_view id);

}  // namespace zarn::extensions
