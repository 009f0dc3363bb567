// The argument keys and record members the readers look up, told to a
// watcher while one is set: the bad-input walk of the tests learns from it
// each command's optional fields and record members, which no rejection
// names. With no watcher a read costs one atomic load.
#pragma once
#include <functional>
#include <string_view>

namespace zarn {

enum class ReadPlace {
  Argument,  // a key of the call's arguments
  Member,    // a member of a record inside them
};

using ArgumentReadWatcher = std::function<void(ReadPlace place, std::string_view name)>;

// Replaces the watcher; an empty one stops the telling. Reads on other
// threads may still reach the old watcher until this returns.
void watch_argument_reads(ArgumentReadWatcher watcher);

// Called by the readers.
void note_argument_read(ReadPlace place, std::string_view name);

}  // namespace zarn
