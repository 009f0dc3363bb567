/*
 * Turns a fixed JavaScript text into the page's bridge by writing the launch's values into it as
 * JavaScript literals. In the page, the text first compares the window and origin with those
 * values and returns without defining anything when they differ. Calls go out through the message
 * handler as objects with key, page token and number, and come back as JSON text whose first
 * element chooses resolve or reject. Channel messages and events come in through the deliver
 * function, which finds their callbacks by id in `channels` or by event name in `listeners`.
 */
#include "framework/ipc/Bootstrap.hpp"

#include "framework/core/Channel.hpp"
#include "framework/core/Json.hpp"

namespace zarn::framework {

namespace {

// Placeholders are JSON literals filled in below; everything else is fixed.
constexpr std::string_view kScript = R"JS((function () {
  'use strict';
  var PROTOCOL = @PROTOCOL@, HOST = @HOST@;
  if (window.top !== window || location.protocol !== PROTOCOL || location.host !== HOST) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers[@HANDLER@];
  if (!handler || Object.prototype.hasOwnProperty.call(window, '__zarnIpc')) return;

  var KEY = @KEY@;
  var AUTOMATION = @AUTOMATION@;
  var CHANNEL_PREFIX = @CHANNEL_PREFIX@, BYTES_PATH = @BYTES_PATH@;
  var EVENT_ENTRY = -1;
  var post = handler.postMessage.bind(handler);
  var parse = JSON.parse, stringify = JSON.stringify, freeze = Object.freeze;
  var PAGE = (function () {
    var bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return Array.prototype.map.call(bytes, function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
  })();
  var nextCall = 0;

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var message = { k: KEY, p: PAGE, s: nextCall, c: String(cmd) };
      try {
        if (args instanceof ArrayBuffer) message.b = new Uint8Array(args);
        else if (ArrayBuffer.isView(args)) message.b = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        else message.a = stringify(args === undefined ? {} : args);
      } catch (e) {
        reject('invalid args for command `' + message.c + '`: ' + String(e));
        return;
      }
      var answer;
      try {
        answer = post(message);
      } catch (e) {
        reject(String(e));
        return;
      }
      // Only a message that really went out takes a number.
      nextCall += 1;
      answer.then(function (reply) {
        var r = parse(reply);
        if (r[0]) resolve(r[1]); else reject(r[1]);
      }, function (e) { reject(String(e && e.message ? e.message : e)); });
    });
  }

  var channels = new Map();
  var nextChannel = 1;
  // With `options.bytes`, the channel's messages are the bytes the native
  // side sends it, as Uint8Array pieces in order, read from its byte stream
  // (a response of this origin that only this bridge can name).
  function channel(onmessage, options) {
    if (typeof onmessage !== 'function') throw new TypeError('a channel needs an onmessage function');
    var id = nextChannel++;
    channels.set(id, onmessage);
    var stream = options && options.bytes ? readBytes(id) : null;
    return freeze({ id: id, ref: CHANNEL_PREFIX + id, close: function () {
      channels.delete(id);
      if (stream) stream.abort();
    } });
  }
  function readBytes(id) {
    var stop = new AbortController();
    var url = PROTOCOL + '//' + HOST + BYTES_PATH + '/' + KEY + '/' + PAGE + '/' + id;
    fetch(url, { cache: 'no-store', signal: stop.signal }).then(function (response) {
      if (!response.ok || !response.body) throw new Error('the byte stream of channel ' + id + ' was refused');
      var reader = response.body.getReader();
      function next(step) {
        // The end is told: the native side says what followed the bytes
        // (a session's end) only once they are all here.
        if (step.done) return invoke('plugin:channel|ended', { channel: id }).then(ignore, ignore);
        var onmessage = channels.get(id);
        if (!onmessage) return reader.cancel();
        try { onmessage(step.value); } catch (e) { report(e); }
        return reader.read().then(next);
      }
      return reader.read().then(next);
    }).catch(function (e) { if (!stop.signal.aborted) report(e); });
    return stop;
  }

  var listeners = new Map();
  var nextListener = 1;
  function forget(event, id) {
    var handlers = listeners.get(event);
    if (!handlers) return false;
    var had = handlers.delete(id);
    if (handlers.size === 0) listeners.delete(event);
    return had;
  }
  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('a listener needs a handler function');
    event = String(event);
    var id = nextListener++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return invoke('plugin:event|listen', { event: event, handler: id }).then(function () {
      return function unlisten() {
        if (!forget(event, id)) return Promise.resolve();
        return invoke('plugin:event|unlisten', { event: event, eventId: id }).then(function () {}, function () {});
      };
    }, function (e) { forget(event, id); throw e; });
  }
  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: String(event), payload: payload === undefined ? null : payload })
      .then(function () {});
  }

  function report(e) { try { console.error(e); } catch (ignored) {} }
  // A batch: the page it is for, a header [[id, length], ...] and the texts
  // one after another in the body, each `length` UTF-16 units long, so one
  // bad text cannot spoil the others. An entry [id, length, 1] is a text
  // message: the channel gets the string itself, not parsed.
  function deliver(page, header, body) {
    if (page !== PAGE) return false;
    var entries = parse(header);
    var dropped = [];
    var at = 0;
    for (var i = 0; i < entries.length; i++) {
      var id = entries[i][0];
      var text = body.substr(at, entries[i][1]);
      at += entries[i][1];
      if (id === EVENT_ENTRY) {
        var envelope;
        try { envelope = parse(text); } catch (e) { report(e); continue; }
        var handlers = listeners.get(envelope.event);
        if (!handlers) continue;
        Array.from(handlers.values()).forEach(function (h) {
          try { h({ event: envelope.event, payload: envelope.payload }); } catch (e) { report(e); }
        });
        continue;
      }
      var onmessage = channels.get(id);
      if (!onmessage) {
        if (dropped.indexOf(id) < 0) dropped.push(id);
        continue;
      }
      try { onmessage(entries[i][2] === 1 ? text : parse(text)); } catch (e) { report(e); }
    }
    return dropped;
  }

  // Window dragging from the interface's own title bar: a press that moves
  // starts a move, a double press toggles maximize. Controls inside a drag
  // region keep their clicks.
  var INTERACTIVE = 'button, a, input, select, textarea, [contenteditable]';
  var pressed = false;
  function inDragRegion(target) {
    var region = target instanceof Element ? target.closest('[data-zarn-drag-region]') : null;
    if (!region) return false;
    var control = target.closest(INTERACTIVE);
    return !(control && region.contains(control));
  }
  function ignore() {}
  document.addEventListener('mousedown', function (e) {
    pressed = false;
    if (e.button !== 0 || !inDragRegion(e.target)) return;
    e.preventDefault();
    if (e.detail === 2) invoke('plugin:window|internal_toggle_maximize').then(ignore, ignore);
    else pressed = true;
  }, true);
  document.addEventListener('mousemove', function (e) {
    if (!pressed || (e.buttons & 1) === 0) { pressed = false; return; }
    pressed = false;
    invoke('plugin:window|start_dragging').then(ignore, ignore);
  }, true);
  document.addEventListener('mouseup', function () { pressed = false; }, true);

  Object.defineProperty(window, @DELIVER@, { value: deliver });
  Object.defineProperty(window, '__zarnIpc', {
    value: freeze({ invoke: invoke, channel: channel, listen: listen, emit: emit, automation: AUTOMATION }),
  });
})();
)JS";

// Works in place on every occurrence. A placeholder that is not found changes nothing and raises
// no error, so a name altered only in the script stays there as `@...@`, and the page's engine
// cannot parse the result.
void fill(std::string& text, std::string_view placeholder, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contains its own placeholder
  // cannot loop forever. With "@HOST@" found at 50 and the 11 characters of localhost in quotes
  // put in, the next search starts at 61.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

// The dump adds the surrounding quotes and escapes quotes, backslashes and control characters, so
// a value cannot end its JavaScript string early. This is why the placeholders stand unquoted in
// the script. Text that is not valid UTF-8 makes dump throw, and bootstrap_script passes that on
// to its caller.
std::string literal(std::string_view text) { return json(std::string(text)).dump(); }

}  // namespace

// Each fill runs over the text the earlier ones left, so a value must not contain a placeholder
// that is filled later: a host holding "@KEY@" would get the key written into it. A new
// placeholder needs both its spot in the script and a fill here.
std::string bootstrap_script(const BootstrapOptions& options) {
  // The script's `nextCall` starts at 0, as `next_` in CallOrder does, and grows only after a post
  // went out. If a call whose arguments fail to stringify used up a number, the page's later calls
  // would wait behind the gap.
  std::string text(kScript);
  // The browser's location.protocol ends in a colon, so "zarn-app" must go in as "zarn-app:" for
  // the origin check to match. The byte stream's URL reuses it and adds just the two slashes.
  fill(text, "@PROTOCOL@", literal(options.app_scheme + ":"));
  // Compared with location.host, which includes any port that is not the scheme's default. An
  // origin with such a port needs it in `app_host` too, or the script returns before it installs
  // the bridge.
  fill(text, "@HOST@", literal(options.app_host));
  // Has to equal the name the native handler is registered under, since the script gives up when
  // messageHandlers has no such entry. The handler must also reply through a promise: `invoke`
  // calls `then` on what postMessage returns.
  fill(text, "@HANDLER@", literal(kIpcHandlerName));
  // Sent as `k` with each call and also joined into the byte stream's URL without escaping, so the
  // key may hold only characters that can stand in a path segment; a slash in it would shift the
  // parts behind it.
  fill(text, "@KEY@", literal(options.key));
  // Goes in as a bare boolean. Passed through literal() it would become the string "false", which
  // JavaScript treats as true.
  fill(text, "@AUTOMATION@", options.automation ? "true" : "false");
  // A channel's `ref` is this prefix followed by its id, so the first channel of a page ends in 1.
  // Ids count up from 1 and cannot meet -1, which marks an event entry in a batch.
  fill(text, "@CHANNEL_PREFIX@", literal(kChannelRefPrefix));
  // Joined directly to the host, so the path must bring its own leading slash; the key, the page
  // token and the channel id follow, each after a slash.
  fill(text, "@BYTES_PATH@", literal(kChannelBytesPath));
  // The native side must call the page by this same name. The script defines it with a value
  // alone, which makes the property read-only and not configurable, so page code cannot replace
  // it.
  fill(text, "@DELIVER@", literal(kDeliverFunction));
  return text;
}

}  // namespace zarn::framework
