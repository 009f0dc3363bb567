/*
 * Reads an adapter's output and emits it as events until a read gives zero or less. read_messages
 * passes the bytes through a FrameParser and finishes by removing the session, while
 * forward_output sends each chunk on as text.
 */
#include "debugger/MessageRelay.hpp"

#include "base/text/Utf8Text.hpp"

namespace zarn::debugger {
namespace {

constexpr std::size_t kReaderReadSize = 8192;
constexpr std::size_t kForwarderReadSize = 4096;

}  // namespace

void read_messages(AppHandle& app, const std::string& id, std::shared_ptr<SessionMap> sessions, AdapterOutput source,
                   FrameLimits limits) {
  const std::string message_event = "debug:" + id + ":message";
  FrameParser parser(limits);
  char chunk[kReaderReadSize];
  while (true) {
    while (auto message = parser.next()) app.events().emit(message_event, *message);
    auto n = source.read(chunk, sizeof chunk);
    if (n <= 0) break;
    parser.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
  }
  source.close();
  // Released outside the map's lock: a session's last release closes its
  // descriptors.
  auto removed = sessions->remove(id);
  removed.reset();
  // Sent after the removal, so a page that reacts to it no longer finds the session; it is sent
  // too when stop had already removed it.
  app.events().emit("debug:" + id + ":exit", nullptr);
}

void forward_output(AppHandle& app, const std::string& id, AdapterOutput pipe) {
  const std::string stderr_event = "debug:" + id + ":stderr";
  char chunk[kForwarderReadSize];
  while (true) {
    auto n = pipe.read(chunk, sizeof chunk);
    if (n <= 0) break;
    app.events().emit(stderr_event, text::decode_lossy_utf8(std::string_view(chunk, static_cast<std::size_t>(n))));
  }
  pipe.close();
}

}  // namespace zarn::debugger
