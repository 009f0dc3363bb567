// Both run on the blocking pool: a copy is flushed to disk before it counts.
// The page sends one write of a key at a time, so they land in order.
#include "app/StoreCopyCommands.hpp"

#include "app/StoreCopies.hpp"
#include "framework/core/Log.hpp"

namespace zarn {
namespace {

constexpr const char* kTarget = "zarnholt::stores";
constexpr const char* kNothingKept = "nothing is kept: there is no home folder (HOME and XDG_DATA_HOME are not set)";

Reply store_copy_write(CommandCall& call) {
  auto key = call.text("key");
  auto text = call.optional_text("text");
  const auto& data_dir = call.app().paths().data_dir;
  if (!data_dir) return std::unexpected(std::string(kNothingKept));
  auto written = storecopies::write_copy(*data_dir, key, text);
  if (!written) {
    log::warn(kTarget, "keeping a copy of {} failed: {}", key, written.error());
    return std::unexpected(written.error());
  }
  return nullptr;
}

Reply store_copies_read(CommandCall& call) {
  const auto& data_dir = call.app().paths().data_dir;
  ordered_json copies = ordered_json::object();
  if (data_dir)
    for (auto& [key, text] : storecopies::read_copies(*data_dir)) copies[key] = std::move(text);
  return ordered_json{{"kept", data_dir.has_value()}, {"copies", std::move(copies)}};
}

const CommandSpec kCommands[] = {
    {"store_copy_write", CommandMode::AsyncBlocking, store_copy_write},
    {"store_copies_read", CommandMode::AsyncBlocking, store_copies_read},
};

}  // namespace

CommandGroup store_copy_commands() { return kCommands; }

}  // namespace zarn
