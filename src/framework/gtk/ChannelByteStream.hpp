// A channel's bytes as the response the page reads with fetch: an input
// stream that the web engine reads on the main loop, fed by the channel's
// sender on its own thread, with the end of the response where the channel
// ends. A read with nothing to take waits without a thread: it is answered
// from the main loop once bytes come.
#pragma once
#include <webkit2/webkit2.h>

#include <memory>

#include "framework/ipc/ChannelBytes.hpp"
#include "framework/ipc/IpcSession.hpp"

namespace zarn::framework {

// The stream reading `bytes` (which it has claimed); closing it tells the
// bytes their reader is gone.
GInputStream* channel_byte_stream(std::shared_ptr<ChannelBytes> bytes);

// Answers an app-scheme request for a channel's byte stream (a path under
// kChannelBytesPath); false when the path is not one, so the request is left
// to the asset table.
bool serve_channel_bytes(WebKitURISchemeRequest* request, std::string_view path, IpcSession* ipc);

}  // namespace zarn::framework
