#include "framework/gtk/DamageCompositing.hpp"

#include <array>
#include <string_view>

namespace zarn::framework {

namespace {
// The page tells the compositor what it damaged, the compositor merges the
// regions, and draws only them.
constexpr std::array<std::string_view, 3> kDamageFeatures = {
    "PropagateDamagingInformation", "UnifyDamagedRegions", "UseDamagingInformationForCompositing"};
}  // namespace

int composite_only_damage(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  WebKitFeatureList* features = webkit_settings_get_all_features();
  int enabled = 0;
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    std::string_view id = webkit_feature_get_identifier(feature);
    for (std::string_view wanted : kDamageFeatures) {
      if (id != wanted) continue;
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
      ++enabled;
    }
  }
  webkit_feature_list_unref(features);
  return enabled;
}

}  // namespace zarn::framework
