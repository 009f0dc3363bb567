/*
 * Lower-cases UTF-8 text through GLib, copying the result so that GLib's buffer can be freed here.
 */
#include "extensions/UnicodeLower.hpp"

#include <glib.h>

namespace zarn::extensions {

std::string unicode_lower(std::string_view text) {
  gchar* lowered = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(lowered ? lowered : "");
  g_free(lowered);
  return out;
}

}  // namespace zarn::extensions
