// wlroots screen copy over shared memory: one wl_output per monitor (its
// place from xdg-output), a memfd-backed wl_shm buffer per frame, copied
// once and converted.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <fmt/format.h>

#include "screenshot/PixelFormats.hpp"
#include "screenshot/WaylandScreen.hpp"
#include "screenshot/WaylandProtocols.h"

namespace zarn::screenshot {

namespace {

// What one output has reported. The listeners below fill it while events are dispatched, through
// the data pointer they were registered with.
struct Output {
  wl_output* proxy = nullptr;
  wl_proxy* xdg = nullptr;
  std::int32_t x = 0, y = 0, scale = 1;
  std::optional<std::pair<std::int32_t, std::int32_t>> layout_position;  // from xdg-output, logical
  std::uint32_t width = 0, height = 0;
};

void output_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                     const char*, const char*, std::int32_t) {
  auto* out = static_cast<Output*>(data);
  out->x = x;
  out->y = y;
}
// An output may report several modes; only the one flagged current gives its size in pixels.
void output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto* out = static_cast<Output*>(data);
  out->width = static_cast<std::uint32_t>(width);
  out->height = static_cast<std::uint32_t>(height);
}
void output_done(void*, wl_output*) {}
// A scale below 1 becomes 1: monitors() multiplies the layout position by it, and 0 would move the
// output to the origin.
void output_scale(void* data, wl_output*, std::int32_t scale) { static_cast<Output*>(data)->scale = std::max(1, scale); }
void output_text(void*, wl_output*, const char*) {}
// libwayland picks the entry by event number, so the order is the protocol's. An event that meets
// a null entry aborts the process, hence the empty handlers.
const wl_output_listener kOutputListener = {output_geometry, output_mode, output_done, output_scale, output_text, output_text};

// Kept apart from x and y so that monitors() can tell a reported 0,0 from no report at all.
void xdg_position(void* data, wl_proxy*, std::int32_t x, std::int32_t y) {
  static_cast<Output*>(data)->layout_position = std::pair{x, y};
}
void xdg_size(void*, wl_proxy*, std::int32_t, std::int32_t) {}
void xdg_done(void*, wl_proxy*) {}
void xdg_text(void*, wl_proxy*, const char*) {}
const zarn_xdg_output_listener kXdgOutputListener = {xdg_position, xdg_size, xdg_done, xdg_text, xdg_text};

// State of one screen copy. The callbacks only set fields here; copy_frame() waits on the flags
// and does the work in between.
struct Frame {
  bool have_buffer = false, buffer_done = false, ready = false, failed = false;
  std::uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
  int version = 1;
};

void frame_buffer(void* data, wl_proxy*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
                  std::uint32_t stride) {
  auto* f = static_cast<Frame*>(data);
  // The first shared-memory format we can read wins.
  if (f->have_buffer || !wl_shm_pixel_format(format)) return;
  f->have_buffer = true;
  f->format = format;
  f->width = width;
  f->height = height;
  f->stride = stride;
}
void frame_flags(void* data, wl_proxy*, std::uint32_t flags) { static_cast<Frame*>(data)->flags = flags; }
void frame_ready(void* data, wl_proxy*, std::uint32_t, std::uint32_t, std::uint32_t) { static_cast<Frame*>(data)->ready = true; }
void frame_failed(void* data, wl_proxy*) { static_cast<Frame*>(data)->failed = true; }
void frame_damage(void*, wl_proxy*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void frame_dmabuf(void*, wl_proxy*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void frame_buffer_done(void* data, wl_proxy*) { static_cast<Frame*>(data)->buffer_done = true; }
const zarn_screencopy_frame_listener kFrameListener = {frame_buffer, frame_flags,  frame_ready,      frame_failed,
                                                       frame_damage, frame_dmabuf, frame_buffer_done};

// Owns the connection and the proxies made on it. bind() has to succeed first: capture() uses
// manager_ and shm_ without checking them.
class WlrScreen final : public ScreenSource {
 public:
  explicit WlrScreen(wl_display* display) : display_(display) {}
  // Objects go before the managers that made them, and the connection goes last because destroying
  // a proxy still needs its display. The null checks cover a bind() that stopped early and globals
  // that were not offered.
  ~WlrScreen() override {
    for (auto& out : outputs_) {
      if (out->xdg)
        wl_proxy_marshal_flags(out->xdg, ZARN_XDG_OUTPUT_DESTROY, nullptr, wl_proxy_get_version(out->xdg),
                               WL_MARSHAL_FLAG_DESTROY);
      wl_output_destroy(out->proxy);
    }
    if (xdg_manager_)
      wl_proxy_marshal_flags(xdg_manager_, ZARN_XDG_OUTPUT_MANAGER_DESTROY, nullptr, wl_proxy_get_version(xdg_manager_),
                             WL_MARSHAL_FLAG_DESTROY);
    if (manager_)
      wl_proxy_marshal_flags(manager_, ZARN_SCREENCOPY_MANAGER_DESTROY, nullptr, wl_proxy_get_version(manager_),
                             WL_MARSHAL_FLAG_DESTROY);
    if (shm_) wl_shm_destroy(shm_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  std::expected<void, std::string> bind() {
    // Static because libwayland keeps the pointer to this table, not a copy. Removed globals are
    // ignored, so the remaining outputs keep their indexes.
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
          static_cast<WlrScreen*>(data)->announce(registry, name, interface, version);
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The first round trip lists the globals, the second their outputs'
    // modes, scales and places in the layout.
    if (wl_display_roundtrip(display_) < 0) return std::unexpected("the Wayland connection failed");
    // Done after the first round trip because the manager may be announced later than the outputs.
    // Without it xdg stays null and monitors() falls back to the wl_output position.
    for (auto& out : outputs_) {
      if (!xdg_manager_) break;
      out->xdg = wl_proxy_marshal_flags(xdg_manager_, ZARN_XDG_OUTPUT_MANAGER_GET_XDG_OUTPUT,
                                        &zarn_xdg_output_v1_interface, wl_proxy_get_version(xdg_manager_), 0, nullptr,
                                        out->proxy);
      wl_proxy_add_listener(out->xdg, reinterpret_cast<void (**)(void)>(const_cast<zarn_xdg_output_listener*>(&kXdgOutputListener)),
                            out.get());
    }
    if (wl_display_roundtrip(display_) < 0) return std::unexpected("the Wayland connection failed");
    if (!manager_) return std::unexpected("the compositor does not offer wlr screen copy");
    if (!shm_) return std::unexpected("the compositor does not offer shared memory");
    return {};
  }

  std::expected<std::vector<Monitor>, std::string> monitors() override {
    std::vector<Monitor> list;
    // wlroots puts every wl_output at 0,0; the layout place comes from
    // xdg-output in logical pixels, which the output's scale makes physical.
    for (const auto& out : outputs_) {
      auto [x, y] = out->layout_position.value_or(std::pair{out->x, out->y});
      // A logical place of 1920,0 at scale 2 becomes 3840,0; the fallback from wl_output is passed
      // on unscaled.
      if (out->layout_position) x *= out->scale, y *= out->scale;
      list.push_back(Monitor{x, y, out->width, out->height, std::nullopt});
    }
    return list;
  }

  // The index is a position in outputs_, the order monitors() lists. The proxy's listener points
  // at the local frame, so the proxy must be destroyed before this returns, on failure too; with
  // the steps in copy_frame(), its early returns all come back to that one place.
  std::expected<RgbaImage, std::string> capture(std::size_t index) override {
    if (index >= outputs_.size()) return std::unexpected("no such monitor");
    Frame frame;
    frame.version = static_cast<int>(wl_proxy_get_version(manager_));
    auto* proxy = wl_proxy_marshal_flags(manager_, ZARN_SCREENCOPY_MANAGER_CAPTURE_OUTPUT,
                                         &zarn_wlr_screencopy_frame_v1_interface, wl_proxy_get_version(manager_), 0,
                                         nullptr, 0, outputs_[index]->proxy);
    wl_proxy_add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<zarn_screencopy_frame_listener*>(&kFrameListener)), &frame);
    auto result = copy_frame(proxy, frame);
    wl_proxy_marshal_flags(proxy, ZARN_SCREENCOPY_FRAME_DESTROY, nullptr, wl_proxy_get_version(proxy),
                           WL_MARSHAL_FLAG_DESTROY);
    // Requests wait in a client-side buffer. No dispatch follows that would flush it, so the
    // destroy could otherwise stay unsent.
    wl_display_flush(display_);
    return result;
  }

 private:
  // Runs inside dispatch for each announced global. Binding above the announced version is a
  // protocol error, hence the min: a screen-copy manager offered at 1 is bound at 1, one offered
  // at 5 is bound at 3, the highest the listener table covers.
  void announce(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    std::string_view which(interface);
    if (which == wl_output_interface.name) {
      auto out = std::make_unique<Output>();
      out->proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
      wl_output_add_listener(out->proxy, &kOutputListener, out.get());
      outputs_.push_back(std::move(out));
    } else if (which == wl_shm_interface.name) {
      shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == zarn_xdg_output_manager_v1_interface.name) {
      xdg_manager_ = static_cast<wl_proxy*>(
          wl_registry_bind(registry, name, &zarn_xdg_output_manager_v1_interface, std::min(version, 2u)));
    } else if (which == zarn_wlr_screencopy_manager_v1_interface.name) {
      manager_ = static_cast<wl_proxy*>(
          wl_registry_bind(registry, name, &zarn_wlr_screencopy_manager_v1_interface, std::min(version, 3u)));
    }
  }

  // flag refers to a field the callbacks write during dispatch; passed by value it would never
  // change. A true result can also mean that the frame failed, so callers check failed next; false
  // means the connection broke.
  bool dispatch_until(const bool& flag, const Frame& frame) {
    while (!flag && !frame.failed)
      if (wl_display_dispatch(display_) < 0) return false;
    return true;
  }

  // Two waits with a buffer made between them: the compositor first names the layout it will
  // write, then gets a buffer of that layout with the copy request and answers ready or failed.
  std::expected<RgbaImage, std::string> copy_frame(wl_proxy* proxy, Frame& frame) {
    // Version 3 lists every buffer kind and then says done; older versions
    // send exactly one shared-memory buffer.
    if (!dispatch_until(frame.version >= 3 ? frame.buffer_done : frame.have_buffer, frame))
      return std::unexpected("the Wayland connection failed");
    if (frame.failed) return std::unexpected("the compositor failed the screen copy");
    if (!frame.have_buffer) return std::unexpected("the compositor offered no readable pixel format");
    // Dereferenced below without a check, because frame_buffer() records a format only after this
    // same function accepted it.
    auto format = wl_shm_pixel_format(frame.format);
    std::size_t size = std::size_t{frame.stride} * frame.height;
    // A row has to hold its width in 4-byte pixels: 1920 pixels need a stride of at least 7680. An
    // empty buffer is refused because mmap cannot map zero bytes.
    if (frame.stride < std::size_t{frame.width} * 4 || size == 0 || size > (std::size_t{1} << 31))
      return std::unexpected("the compositor offered an unusable buffer");
    int fd = memfd_create("zarn-screencopy", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      return std::unexpected(fmt::format("could not make a shared buffer: {}", std::strerror(errno)));
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
      close(fd);
      return std::unexpected(fmt::format("could not map a shared buffer: {}", std::strerror(errno)));
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(frame.width),
                                                  static_cast<std::int32_t>(frame.height),
                                                  static_cast<std::int32_t>(frame.stride), frame.format);
    wl_proxy_marshal_flags(proxy, ZARN_SCREENCOPY_FRAME_COPY, nullptr, wl_proxy_get_version(proxy), 0, buffer);
    // Starts as the connection error, so a broken dispatch needs no branch of its own and still
    // reaches the cleanup.
    std::expected<RgbaImage, std::string> result = std::unexpected("the Wayland connection failed");
    if (dispatch_until(frame.ready, frame)) {
      if (frame.failed) result = std::unexpected("the compositor failed the screen copy");
      else result = convert_pixels(static_cast<const std::uint8_t*>(memory), frame.width, frame.height, frame.stride,
                                   *format, frame.flags & ZARN_SCREENCOPY_FRAME_FLAG_Y_INVERT);
    }
    // Cleanup for each path after a successful mmap; a return added above it would leak the
    // mapping, the descriptor and both proxies.
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    munmap(memory, size);
    close(fd);
    return result;
  }

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_proxy* manager_ = nullptr;
  wl_proxy* xdg_manager_ = nullptr;
  // Held by pointer because the listeners keep each Output's address, which must not move when
  // announce() grows the vector.
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace

std::expected<std::unique_ptr<ScreenSource>, std::string> open_wlr_screen(const std::string& display) {
  wl_display* connection = wl_display_connect(display.empty() ? nullptr : display.c_str());
  if (!connection) return std::unexpected(fmt::format("could not connect to the Wayland display: {}", std::strerror(errno)));
  // The screen owns the connection from here, so a failed bind() disconnects it through the
  // destructor.
  auto screen = std::make_unique<WlrScreen>(connection);
  if (auto bound = screen->bind(); !bound) return std::unexpected(bound.error());
  return screen;
}

}  // namespace zarn::screenshot
