/*
 * Builds a data manager, then a context around it; both folders must be given, as one null pointer
 * alone already selects the ephemeral manager.
 */
#include "framework/gtk/WebContext.hpp"

namespace zarn::framework {

WebKitWebContext* new_web_context(const std::filesystem::path* data, const std::filesystem::path* cache) {
  WebKitWebsiteDataManager* manager =
      data && cache ? webkit_website_data_manager_new("base-data-directory", data->c_str(), "base-cache-directory",
                                                      cache->c_str(), nullptr)
                    : webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context keeps its own reference.
  g_object_unref(manager);
  return context;
}

}  // namespace zarn::framework
