// Routing of the editor commands. `editor_home_dir` answers in place; the
// others do their file work on the blocking pool. A failure inside that work
// rejects the call with a description of the failed task rather than ending
// it without a word.
#include "editor/EditorCommands.hpp"

#include <fmt/format.h>

#include <atomic>
#include <exception>
#include <type_traits>

#include "editor/DirListing.hpp"
#include "editor/EntryChanges.hpp"
#include "editor/FileReading.hpp"
#include "editor/FileWatcher.hpp"
#include "editor/FileWriting.hpp"
#include "editor/HomeDir.hpp"

namespace zarn {

namespace {

std::atomic<std::uint64_t> next_task_id{1};

// Runs the file work; its result as the call's answer, or the description of
// the task when the work itself failed.
template <class Work>
Reply file_task(Work work) {
  std::uint64_t id = next_task_id.fetch_add(1);
  try {
    auto result = work();
    if (!result) return std::unexpected(std::move(result.error()));
    if constexpr (std::is_void_v<typename decltype(result)::value_type>) return nullptr;
    else return editor::to_json(*result);
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("task {} panicked with message \"{}\"", id, e.what()));
  } catch (...) {
    return std::unexpected(fmt::format("task {} panicked", id));
  }
}

const CommandSpec kEditorCommands[] = {
    {"editor_home_dir", CommandMode::Sync, [](CommandCall&) -> Reply { return editor::home_dir(); }},
    {"editor_list_dir", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto path = c.optional_text("path");
       return file_task([&] { return editor::list_dir(path); });
     }},
    {"editor_read_file", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto path = c.text("path");
       auto head = c.optional_byte_count("head");
       return file_task([&] { return editor::read_file(path, head); });
     }},
    {"editor_write_file", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto path = c.text("path");
       auto contents = c.text("contents");
       // With the stamp of its read, the save checks and writes in one step
       // and answers the stamp of what it wrote.
       auto expected = c.optional_value("expected");
       if (!expected) return file_task([&] { return editor::write_file(path, contents); });
       auto stamp = editor::stamp_from_json(*expected);
       if (!stamp)
         throw ArgumentError("invalid args `expected` for command `editor_write_file`: " + describe_json(*expected) +
                             ", expected a file stamp {size, mtime, hash}");
       auto overwrite = c.optional_value("overwrite");
       if (overwrite && !overwrite->is_boolean())
         throw ArgumentError("invalid args `overwrite` for command `editor_write_file`: " + describe_json(*overwrite) +
                             ", expected a boolean");
       bool force = overwrite && overwrite->get<bool>();
       return file_task([&] { return editor::write_file_checked(path, contents, *stamp, force); });
     }},
    {"editor_create_entry", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto path = c.text("path");
       bool is_dir = c.boolean("isDir");
       return file_task([&] { return editor::create_entry(path, is_dir); });
     }},
    {"editor_rename", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto from = c.text("from");
       auto to = c.text("to");
       return file_task([&] { return editor::rename_entry(from, to); });
     }},
    {"editor_delete", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto path = c.text("path");
       return file_task([&] { return editor::delete_entry(path); });
     }},
    editor::kWatchFilesCommand,
};

}  // namespace

CommandGroup editor_commands() { return kEditorCommands; }

}  // namespace zarn
