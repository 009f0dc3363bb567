// Bytes from outside become interface text here: the interface only takes
// valid UTF-8, and child output, file contents, paths, header blocks and
// server answers may hold any byte. Also the one definition of "white space"
// (the 25 Unicode White_Space code points) that commands trim with.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::text {

// `bytes` as UTF-8, each maximal invalid subpart (the longest start of a
// valid sequence, or else one byte) replaced by one U+FFFD: the rule the
// page's TextDecoder follows too.
std::string decode_lossy_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Byte length of the sequence starting at `text[at]` in valid UTF-8, cut
// short at the end of `text`.
std::size_t code_point_length(std::string_view text, std::size_t at);

// White space removed at the end, or at both ends. An invalid sequence is
// never white space, so trimming stops at it.
std::string_view trim_white_end(std::string_view text);
std::string_view trim_white(std::string_view text);

// True when `text` is empty or holds only white space.
inline bool is_blank(std::string_view text) { return trim_white(text).empty(); }

}  // namespace zarn::text
