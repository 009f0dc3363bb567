// How a batch crosses into the page. The web engine takes only single values
// as call arguments, so a batch travels as two texts: a header of [id,
// length] entries and the texts back to back, each length counted in the
// page's UTF-16 units. The page cuts the body by those lengths and parses
// each text alone, so one bad text cannot spoil the rest of the batch; an
// entry [id, length, 1] is a text message, handed on as the string it is.
#pragma once
#include <cstddef>
#include <string>

#include "framework/ipc/PageOutbox.hpp"

namespace zarn::framework {

struct EncodedBatch {
  std::string header;  // "[[3,12],[-1,40],[5,8192,1]]"
  std::string body;
};

// Takes the texts out of `batch`. A text without its length in `units` is
// made page-safe and counted here.
EncodedBatch encode_batch(Batch& batch);

// Replaces every byte that is not part of valid UTF-8 (and every NUL, which
// the engine would cut the text at) with U+FFFD, and gives the text's length
// in UTF-16 units.
std::size_t make_page_safe(std::string& text);

}  // namespace zarn::framework
