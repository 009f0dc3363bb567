// A channel's byte stream as the web engine reads it: asynchronous reads on
// the main loop, fed by a sender on another thread. Every byte arrives once
// and in order, the end comes after the last byte, a read with nothing to
// take waits until bytes come, and a reader that is cancelled and let go
// makes the sender's next push fail.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "framework/gtk/ChannelByteStream.hpp"

namespace zarn::framework {
namespace {

// Reads `stream` to its end on the main loop, in reads of `room` bytes.
struct Drain {
  GInputStream* stream;
  std::size_t room;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::vector<std::uint8_t> got;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(room);
  GError* error = nullptr;

  ~Drain() {
    g_main_loop_unref(loop);
    if (error) g_error_free(error);
  }
  void next() {
    g_input_stream_read_async(stream, buffer.data(), room, G_PRIORITY_DEFAULT, nullptr, on_read, this);
  }
  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Drain*>(data);
    gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &self->error);
    if (count <= 0) return g_main_loop_quit(self->loop);
    self->got.insert(self->got.end(), self->buffer.begin(), self->buffer.begin() + count);
    self->next();
  }
  void run() {
    next();
    g_main_loop_run(loop);
  }
};

TEST(ChannelByteStream, DeliversEveryByteInOrderAndEndsAfterTheLast) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> source(3 * 1024 * 1024 + 7);
  for (auto& byte : source) byte = static_cast<std::uint8_t>(random());
  struct Row {
    std::size_t room, total;
    bool sender_pauses;  // so reads wait for bytes, and are answered from the main loop
  } rows[] = {{1, 100'000, false}, {4093, source.size(), false}, {65536, source.size(), false}, {4096, 200'000, true}};
  for (const auto& [room, total, sender_pauses] : rows) {
    SCOPED_TRACE(room);
    auto bytes = std::make_shared<ChannelBytes>();
    ASSERT_TRUE(bytes->claim());
    GInputStream* stream = channel_byte_stream(bytes);
    std::thread sender([&, room = room, total = total, sender_pauses = sender_pauses] {
      std::mt19937 sizes(room);
      for (std::size_t at = 0; at < total;) {
        std::size_t n = std::min<std::size_t>(total - at, 1 + sizes() % (sender_pauses ? 9'000 : 70'000));
        EXPECT_TRUE(bytes->push({source.data() + at, n}));
        at += n;
        if (sender_pauses) std::this_thread::sleep_for(std::chrono::microseconds(300));
        else if (sizes() % 8 == 0) std::this_thread::yield();
      }
      bytes->finish();
    });
    Drain drain{stream, room};
    drain.run();
    sender.join();
    EXPECT_EQ(drain.error, nullptr);
    ASSERT_EQ(drain.got.size(), total);
    EXPECT_TRUE(std::equal(drain.got.begin(), drain.got.end(), source.begin()));
    g_object_unref(stream);
  }
}

TEST(ChannelByteStream, AReaderThatIsCancelledAndLetGoStopsTheSender) {
  auto bytes = std::make_shared<ChannelBytes>();
  ASSERT_TRUE(bytes->claim());
  GInputStream* stream = channel_byte_stream(bytes);
  GCancellable* cancel = g_cancellable_new();
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::uint8_t buffer[16];
  struct Outcome {
    GMainLoop* loop;
    GError* error = nullptr;
    gssize count = 0;
  } outcome{loop};
  g_input_stream_read_async(stream, buffer, sizeof buffer, G_PRIORITY_DEFAULT, cancel,
                            [](GObject* source, GAsyncResult* result, gpointer data) {
                              auto* out = static_cast<Outcome*>(data);
                              out->count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &out->error);
                              g_main_loop_quit(out->loop);
                            }, &outcome);
  // Nothing to read: the read waits, holding no thread, until it is cancelled.
  g_timeout_add(20, [](gpointer c) { g_cancellable_cancel(G_CANCELLABLE(c)); return G_SOURCE_REMOVE; }, cancel);
  g_main_loop_run(loop);
  EXPECT_EQ(outcome.count, -1);
  ASSERT_NE(outcome.error, nullptr);
  EXPECT_TRUE(g_error_matches(outcome.error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
  g_error_free(outcome.error);
  EXPECT_TRUE(bytes->push(std::vector<std::uint8_t>{'a'})) << "a cancelled read alone does not end the stream";
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_object_unref(stream);
  EXPECT_FALSE(bytes->push(std::vector<std::uint8_t>{'b'})) << "the reader let the stream go";
  g_object_unref(cancel);
  g_main_loop_unref(loop);
}

}  // namespace
}  // namespace zarn::framework
