// IPC channels: a stream of messages from the native side to one function in
// the page. The page passes a channel to a command as a reference text; the
// framework turns that text into a Channel that delivers to the calling page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn {

// A channel reference as the page writes it into command arguments.
inline constexpr std::string_view kChannelRefPrefix = "__zarnChannel__:";
// Where on the app origin the page reads a channel's byte stream:
// "<this>/<launch key>/<page>/<channel id>".
inline constexpr std::string_view kChannelBytesPath = "/__zarn-channel-bytes";

// The channel id inside a reference text, or none when the text is not one.
std::optional<unsigned long long> parse_channel_ref(std::string_view text);

class Channel {
 public:
  virtual ~Channel() = default;
  // Sends one message whose body is `json_text` (already valid JSON).
  // Thread-safe and ordered per channel. Returns false once the channel can
  // no longer deliver (the page went away or dropped it).
  virtual bool send(std::string json_text) = 0;
  // Sends one message that is a text, valid UTF-8 without NUL, that the page
  // receives as a string as it stands. A channel to a page hands it over
  // without JSON's escaping, which would multiply a terminal's control
  // bytes; any other channel sends it as a JSON string.
  virtual bool send_text(std::string text);
  // Sends bytes as they stand (terminal output). A channel to a page hands
  // them to the page's byte stream of this channel, with no encoding; any
  // other channel sends them as a JSON string (invalid UTF-8 replaced).
  virtual bool send_bytes(std::span<const std::uint8_t> bytes);
  // Nothing more will be sent: `delivered` runs (on any thread, once) when
  // the page has what was sent. A channel that cannot tell runs it at once.
  virtual void end(std::function<void()> delivered) { delivered(); }
  virtual unsigned long long id() const = 0;
  // Bytes sent on this channel that the page has not taken yet. A fast
  // sender waits while this is high, so a busy page paces it.
  virtual std::size_t backlog_bytes() const { return 0; }
  // Runs `taken` each time the page has taken some of this channel's
  // messages (on the thread that learns it, with no lock of the channel's
  // held), so a sender waiting for the backlog to fall looks again at once
  // instead of a while later. A later call replaces it; a channel without a
  // backlog never runs it.
  virtual void on_taken(std::function<void()> taken) { (void)taken; }
};

using ChannelPtr = std::shared_ptr<Channel>;

// Turns reference texts into channels for the page that made the call.
class ChannelFactory {
 public:
  virtual ~ChannelFactory() = default;
  virtual ChannelPtr open(unsigned long long id) = 0;
};

}  // namespace zarn
