// A web process extension loaded only by the test-mode program when
// WebKitWebDriver drives it: it gives the main page
// window.__zarnCollectGarbage(), which runs a full collection of the page's
// JavaScript heap at once. The engine itself collects in full only now and
// then, so the memory benchmark calls it before it samples, to see what the
// page keeps rather than where the engine happens to be in its cycle.
#include <webkit2/webkit-web-extension.h>

// Exported by the engine's library (its GLib tests use it) but not declared
// in its installed headers: a full collection, scanning a cleared stack.
void jscContextGarbageCollect(JSCContext* context, bool sanitize_stack);

namespace {

void collect_garbage() {
  if (JSCContext* context = jsc_context_get_current()) jscContextGarbageCollect(context, true);
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* function = jsc_value_new_function(context, "__zarnCollectGarbage", G_CALLBACK(collect_garbage), nullptr,
                                              nullptr, G_TYPE_NONE, 0);
  jsc_context_set_value(context, "__zarnCollectGarbage", function);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
