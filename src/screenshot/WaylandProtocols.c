/* Interface tables of the wlroots screen-copy and xdg-output protocols; see
 * the header. */
#include "screenshot/WaylandProtocols.h"

#include <stddef.h>

extern const struct wl_interface wl_output_interface;
extern const struct wl_interface wl_buffer_interface;

/* libwayland reads one entry per argument, starting where the message points: the interface for an
   object or new_id, NULL for plain values. The four leading NULLs serve every message with up to
   four plain arguments, such as buffer with "uuuu". */
static const struct wl_interface* types[] = {
    NULL,
    NULL,
    NULL,
    NULL,
    /* 4: capture_output(new_id frame, int overlay_cursor, object output) */
    &zarn_wlr_screencopy_frame_v1_interface,
    NULL,
    &wl_output_interface,
    /* 7: capture_output_region(frame, overlay_cursor, output, x, y, width, height) */
    &zarn_wlr_screencopy_frame_v1_interface,
    NULL,
    &wl_output_interface,
    NULL,
    NULL,
    NULL,
    NULL,
    /* 14: copy(object buffer), copy_with_damage(object buffer) */
    &wl_buffer_interface,
    /* 15: get_xdg_output(new_id xdg_output, object output) */
    &zarn_xdg_output_v1_interface,
    &wl_output_interface,
};

/* A request's position is its opcode, so the order must match the header's enum. For "nio", types
   + 4 yields the frame interface, NULL for the integer and wl_output. */
static const struct wl_message manager_requests[] = {
    {"capture_output", "nio", types + 4},
    {"capture_output_region", "nioiiii", types + 7},
    {"destroy", "", types + 0},
};

/* The leading 2 in "2o" is the version that introduced the request, not an argument. */
static const struct wl_message frame_requests[] = {
    {"copy", "o", types + 14},
    {"destroy", "", types + 0},
    {"copy_with_damage", "2o", types + 14},
};

/* libwayland calls the listener member at the event's position, so this order must match
   zarn_screencopy_frame_listener. */
static const struct wl_message frame_events[] = {
    {"buffer", "uuuu", types + 0},
    {"flags", "u", types + 0},
    {"ready", "uuu", types + 0},
    {"failed", "", types + 0},
    {"damage", "2uuuu", types + 0},
    {"linux_dmabuf", "3uuu", types + 0},
    {"buffer_done", "3", types + 0},
};

/* After the name come the version, the request count and table, then the event count and table.
   Counts must change together with their tables. */
const struct wl_interface zarn_wlr_screencopy_manager_v1_interface = {
    "zwlr_screencopy_manager_v1", 3, 3, manager_requests, 0, NULL,
};

const struct wl_interface zarn_wlr_screencopy_frame_v1_interface = {
    "zwlr_screencopy_frame_v1", 3, 3, frame_requests, 7, frame_events,
};

static const struct wl_message xdg_manager_requests[] = {
    {"destroy", "", types + 0},
    {"get_xdg_output", "no", types + 15},
};

static const struct wl_message xdg_output_requests[] = {
    {"destroy", "", types + 0},
};

/* Same order as zarn_xdg_output_listener; both string events need version 2. */
static const struct wl_message xdg_output_events[] = {
    {"logical_position", "ii", types + 0},
    {"logical_size", "ii", types + 0},
    {"done", "", types + 0},
    {"name", "2s", types + 0},
    {"description", "2s", types + 0},
};

const struct wl_interface zarn_xdg_output_manager_v1_interface = {
    "zxdg_output_manager_v1", 2, 2, xdg_manager_requests, 0, NULL,
};

/* Version 2, with one request and five events. */
const struct wl_interface zarn_xdg_output_v1_interface = {
    "zxdg_output_v1", 2, 1, xdg_output_requests, 5, xdg_output_events,
};
