/* The client side of two Wayland protocols, as libwayland describes them:
 * wlroots screen copy (version 3), whose protocol file is not packaged on
 * this system, and xdg-output (version 2), which gives each output's place
 * in the compositor's layout (wlroots reports 0,0 through wl_output). The
 * tables wayland-scanner would generate are written out here; the opcodes
 * below are the protocols' own. */
#pragma once
#include <wayland-client-core.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const struct wl_interface zarn_wlr_screencopy_manager_v1_interface;
extern const struct wl_interface zarn_wlr_screencopy_frame_v1_interface;
extern const struct wl_interface zarn_xdg_output_manager_v1_interface;
extern const struct wl_interface zarn_xdg_output_v1_interface;

enum {
  ZARN_SCREENCOPY_MANAGER_CAPTURE_OUTPUT = 0,
  ZARN_SCREENCOPY_MANAGER_DESTROY = 2,
  ZARN_SCREENCOPY_FRAME_COPY = 0,
  ZARN_SCREENCOPY_FRAME_DESTROY = 1,
  ZARN_SCREENCOPY_FRAME_FLAG_Y_INVERT = 1,
  ZARN_XDG_OUTPUT_MANAGER_DESTROY = 0,
  ZARN_XDG_OUTPUT_MANAGER_GET_XDG_OUTPUT = 1,
  ZARN_XDG_OUTPUT_DESTROY = 0,
};

/* Frame events, in protocol order. */
struct zarn_screencopy_frame_listener {
  void (*buffer)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
  void (*flags)(void* data, struct wl_proxy* frame, uint32_t flags);
  void (*ready)(void* data, struct wl_proxy* frame, uint32_t tv_sec_hi, uint32_t tv_sec_lo, uint32_t tv_nsec);
  void (*failed)(void* data, struct wl_proxy* frame);
  void (*damage)(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  void (*linux_dmabuf)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height);
  void (*buffer_done)(void* data, struct wl_proxy* frame);
};

/* xdg-output events, in protocol order. */
struct zarn_xdg_output_listener {
  void (*logical_position)(void* data, struct wl_proxy* output, int32_t x, int32_t y);
  void (*logical_size)(void* data, struct wl_proxy* output, int32_t width, int32_t height);
  void (*done)(void* data, struct wl_proxy* output);
  void (*name)(void* data, struct wl_proxy* output, const char* name);
  void (*description)(void* data, struct wl_proxy* output, const char* description);
};

#ifdef __cplusplus
}
#endif
