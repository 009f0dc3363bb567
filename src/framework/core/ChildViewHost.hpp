// Browser panes: child web views layered over a window's own web view, found
// by label. The window layer implements it; the pane commands use nothing
// else. Every call runs on the main thread.
//
// Rectangles are in the main page's CSS pixels, the units the page measures
// its pane frames in. The host multiplies them by the main view's zoom level
// (and follows later zoom changes), so a pane covers its frame at any zoom.
// Child views load no bridge, reach none of the app's own schemes and hand
// no link to the desktop.
#pragma once
#include <expected>
#include <string>

namespace zarn {

struct ChildViewRect {
  double x = 0, y = 0, width = 1, height = 1;
};

class ChildViewHost {
 public:
  virtual ~ChildViewHost() = default;

  virtual bool exists(const std::string& label) const = 0;
  // Fails when the label is taken or the window is unknown.
  virtual std::expected<void, std::string> add_child(const std::string& window, const std::string& label,
                                                     const std::string& url, const ChildViewRect& rect) = 0;
  virtual std::expected<void, std::string> navigate(const std::string& label, const std::string& url) = 0;
  // Starts the script; its result is not awaited.
  virtual std::expected<void, std::string> run_script(const std::string& label, const std::string& script) = 0;
  virtual std::expected<void, std::string> reload(const std::string& label) = 0;
  virtual std::expected<std::string, std::string> url(const std::string& label) const = 0;
  virtual std::expected<void, std::string> set_position(const std::string& label, double x, double y) = 0;
  virtual std::expected<void, std::string> set_size(const std::string& label, double width, double height) = 0;
  virtual std::expected<void, std::string> show(const std::string& label) = 0;
  virtual std::expected<void, std::string> hide(const std::string& label) = 0;
  virtual std::expected<void, std::string> close(const std::string& label) = 0;
};

}  // namespace zarn
