// The collector constants come from build settings that never enter the
// repository (CMake cache variables); they are empty in development and CI
// builds, which therefore send no events at all.
#include "analytics/Analytics.hpp"

#ifndef ZARN_ANALYTICS_HOST
#define ZARN_ANALYTICS_HOST ""
#endif
#ifndef ZARN_ANALYTICS_MEASUREMENT_ID
#define ZARN_ANALYTICS_MEASUREMENT_ID ""
#endif
#ifndef ZARN_ANALYTICS_API_SECRET
#define ZARN_ANALYTICS_API_SECRET ""
#endif
#ifndef ZARN_APP_VERSION
#define ZARN_APP_VERSION ""
#endif

namespace zarn::analytics {

AnalyticsSettings build_analytics_settings(const AppPaths& paths) {
  AnalyticsSettings settings;
  settings.collector_host = ZARN_ANALYTICS_HOST;
  settings.measurement_id = ZARN_ANALYTICS_MEASUREMENT_ID;
  settings.api_secret = ZARN_ANALYTICS_API_SECRET;
  settings.id_dir = paths.data_dir.value_or(paths.temp_dir);
  settings.app_version = ZARN_APP_VERSION;
  return settings;
}

}  // namespace zarn::analytics
