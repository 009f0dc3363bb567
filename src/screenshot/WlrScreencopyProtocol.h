/* The client side of the wlroots screen-copy protocol (version 3): the two
 * interfaces as libwayland describes them. The protocol file is not packaged
 * on this system, so the tables wayland-scanner would generate are written
 * out here; the opcodes below are the protocol's own. */
#pragma once
#include <wayland-client-core.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const struct wl_interface zarn_wlr_screencopy_manager_v1_interface;
extern const struct wl_interface zarn_wlr_screencopy_frame_v1_interface;

enum {
  ZARN_SCREENCOPY_MANAGER_CAPTURE_OUTPUT = 0,
  ZARN_SCREENCOPY_MANAGER_DESTROY = 2,
  ZARN_SCREENCOPY_FRAME_COPY = 0,
  ZARN_SCREENCOPY_FRAME_DESTROY = 1,
  ZARN_SCREENCOPY_FRAME_FLAG_Y_INVERT = 1,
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

#ifdef __cplusplus
}
#endif
