// Routing of the git commands and `detect_cmake`. Each runs on the blocking
// pool (git is a child process waited for without a time-out), reads the pane
// location first and then its own arguments in table order.
#include "git/GitCommands.hpp"

#include "git/CmakeDetection.hpp"
#include "git/GitChanges.hpp"
#include "git/GitQueries.hpp"

namespace zarn {

namespace {

using git::read_pane_location;

// Stands in when the call brings no limit; an explicit 0 is kept and reaches git as "-n0", which
// lists no commits.
constexpr std::uint32_t kDefaultLogLimit = 20;

// Every handler states Reply as its return type, so that a plain JSON value, a bool and a GitReply
// all convert to the one type the table needs. Arguments are stored in locals where their order
// matters, because C++ does not fix the order in which the arguments of one function call are
// evaluated. All of them are read before the git function is entered, so no git process starts
// until the last one has been read.
const CommandSpec kGitCommands[] = {
    {"git_branch", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::git_branch(read_pane_location(c)); }},
    {"git_status", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::git_status(read_pane_location(c)); }},
    {"git_log", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto location = read_pane_location(c);
       return git::git_log(location, c.optional_u32("limit").value_or(kDefaultLogLimit));
     }},
    {"git_file_diff", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto location = read_pane_location(c);
       // Needs its own statement: read inside the call below, `file` and `staged` could be
       // evaluated in either order.
       auto file = c.path("file");
       return git::git_file_diff(location, file, c.boolean("staged"));
     }},
    {"git_branches", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::git_branches(read_pane_location(c)); }},
    {"git_stage", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto location = read_pane_location(c);
       return git::git_stage(location, c.text_list("files"));
     }},
    {"git_unstage", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto location = read_pane_location(c);
       return git::git_unstage(location, c.text_list("files"));
     }},
    {"git_commit", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto location = read_pane_location(c);
       auto message = c.text("message");
       // The last argument can be read in place, as the other two are already locals.
       return git::git_commit(location, message, c.text_list("files"));
     }},
    {"git_discard", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto location = read_pane_location(c);
       // Both lists have the same type, so swapping them would still compile, yet it would send
       // tracked files to "git clean" and untracked ones to "git checkout".
       auto tracked = c.text_list("tracked");
       return git::git_discard(location, tracked, c.text_list("untracked"));
     }},
    {"git_checkout", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply {
       auto location = read_pane_location(c);
       auto branch = c.text("branch");
       return git::git_checkout(location, branch, c.boolean("create"));
     }},
    {"git_push", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::git_push(read_pane_location(c)); }},
    {"git_pull", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::git_pull(read_pane_location(c)); }},
    {"git_stash", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::git_stash(read_pane_location(c)); }},
    {"git_stash_pop", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::git_stash_pop(read_pane_location(c)); }},
    {"detect_cmake", CommandMode::AsyncBlocking,
     [](CommandCall& c) -> Reply { return git::detect_cmake(read_pane_location(c)); }},
};

}  // namespace

// The table has static storage, so a group that refers to its entries stays valid after the
// return.
CommandGroup git_commands() { return kGitCommands; }

}  // namespace zarn
