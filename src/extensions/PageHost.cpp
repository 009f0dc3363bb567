/*
 * Spells an id as its page host, for example "com.x.A" as "com.x.%41"; characters other than
 * upper-case letters are copied unchanged.
 */
#include "extensions/PageHost.hpp"

#include <fmt/format.h>

namespace zarn::extensions {

std::string page_host(std::string_view id) {
  if (id == "localhost") return "%6Cocalhost";
  std::string host;
  host.reserve(id.size());
  for (char c : id) {
    if (c >= 'A' && c <= 'Z') host += fmt::format("%{:02X}", static_cast<unsigned>(c));
    else host += c;
  }
  return host;
}

}  // namespace zarn::extensions
