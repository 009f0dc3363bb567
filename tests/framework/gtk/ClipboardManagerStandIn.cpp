// A stand-in for the desktop's clipboard manager, in plain xcb: it owns
// CLIPBOARD_MANAGER; asked to SAVE_TARGETS, it copies the clipboard's text,
// confirms, and from then on owns the clipboard itself and serves that text,
// as a manager does once the first owner has gone. "silent" owns the manager
// selection and never answers. It prints "ready" once it owns the selection
// and "saved" after a save, and ends when its standard input closes.
//   clipboard_manager_standin [silent]
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One connection and one window serve the whole process: main sets both before the event loop, and
// atom and notify use the connection directly, so neither may run before xcb_connect.
xcb_connection_t* c;
xcb_window_t window;

// Waits for a round trip to the server. The 0 asks it to create a name it does not know yet, so
// XCB_NONE comes back only when the request itself fails.
xcb_atom_t atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t a = reply ? reply->atom : XCB_NONE;
  std::free(reply);
  return a;
}

// Ends a selection request: the requestor waits for this event, and a property of XCB_NONE tells
// it the conversion was refused. The flush matters because xcb only queues requests.
void notify(xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property, xcb_timestamp_t time) {
  xcb_selection_notify_event_t event{};
  event.response_type = XCB_SELECTION_NOTIFY;
  event.time = time;
  event.requestor = requestor;
  event.selection = selection;
  event.target = target;
  event.property = property;
  xcb_send_event(c, 0, requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

// Standard output is a pipe under the tests and so fully buffered; without the flush the reader
// would wait for a line still held here.
void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool silent = argc > 1 && std::strcmp(argv[1], "silent") == 0;
  c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  window = xcb_generate_id(c);
  std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t manager = atom("CLIPBOARD_MANAGER"), save = atom("SAVE_TARGETS"), clipboard = atom("CLIPBOARD"),
                   utf8 = atom("UTF8_STRING"), targets = atom("TARGETS"), holder = atom("ZARN_STANDIN_TEXT");
  // Ownership is requested before "ready" is printed, since the test starts its store as soon as
  // it reads that line.
  xcb_set_selection_owner(c, window, manager, XCB_CURRENT_TIME);
  xcb_flush(c);
  say("ready");

  std::string saved;
  bool serving = false;
  // The save in progress, kept from the SAVE_TARGETS request until the text arrives in a later
  // event; XCB_NONE means there is none.
  xcb_window_t pending_requestor = XCB_NONE;
  xcb_atom_t pending_property = XCB_NONE;
  pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
  while (true) {
    // Empty xcb's queue before each poll: events already read from the socket, for instance while
    // waiting for a reply, no longer make the descriptor readable.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      // The top bit marks events sent by another client, as selection notifies are: 31 arrives as
      // 159, and the mask gives 31 again.
      std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_SELECTION_REQUEST && !silent) {
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        if (request->selection == manager && request->target == save) {
          // Copy the owner's text first; confirm once it has arrived.
          pending_requestor = request->requestor;
          pending_property = request->property;
          xcb_convert_selection(c, window, clipboard, utf8, holder, XCB_CURRENT_TIME);
          xcb_flush(c);
        } else if (request->selection == clipboard && serving) {
          xcb_atom_t answered = request->property;
          if (request->target == targets) {
            xcb_atom_t list[] = {targets, utf8};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32, 2, list);
          } else if (request->target == utf8) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, utf8, 8,
                                static_cast<std::uint32_t>(saved.size()), saved.data());
          } else {
            answered = XCB_NONE;
          }
          notify(request->requestor, clipboard, request->target, answered, request->time);
        } else {
          notify(request->requestor, request->selection, request->target, XCB_NONE, request->time);
        }
      } else if (type == XCB_SELECTION_NOTIFY && pending_requestor != XCB_NONE) {
        // Deletes the property as it reads it. The length counts four-byte units, so 1 << 20
        // allows up to 4 MiB of text.
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 1, window, holder, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
        if (reply) saved.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        // SAVE_TARGETS has no data to return, so an empty property stands for success; it is
        // written before the notify that sends the requestor to look at it.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, pending_requestor, pending_property, XCB_ATOM_ATOM, 32, 0, nullptr);
        notify(pending_requestor, manager, save, pending_property, XCB_CURRENT_TIME);
        xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
        xcb_flush(c);
        // From here clipboard requests are answered from the saved copy; before this they are
        // refused.
        serving = true;
        pending_requestor = XCB_NONE;
        say("saved");
      }
      std::free(event);
    }
    if (poll(fds, 2, -1) < 0) break;
    // End of input makes read return 0 and ends the program; any bytes that do arrive are dropped.
    if (fds[1].revents) {
      char buffer[64];
      if (read(0, buffer, sizeof buffer) <= 0) break;
    }
    if (xcb_connection_has_error(c)) break;
  }
  xcb_disconnect(c);
  return 0;
}
