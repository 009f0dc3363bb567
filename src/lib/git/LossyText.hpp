// Bytes from child processes and file names become interface text here: the
// interface only takes valid UTF-8, and git's output, file contents and path
// names may hold any byte. Also the one definition of "white space" that the
// git and editor commands trim with.
#pragma once
#include <string>
#include <string_view>

namespace zarn::text {

// `bytes` as UTF-8, each invalid sequence (its maximal valid prefix, or one
// byte) replaced by U+FFFD.
std::string decode_lossy_utf8(std::string_view bytes);

// Byte length of the UTF-8 sequence starting at `text[at]` in valid UTF-8.
std::size_t code_point_length(std::string_view text, std::size_t at);

// Trailing (or both ends') Unicode white space removed from valid UTF-8.
std::string_view trim_white_end(std::string_view text);
std::string_view trim_white(std::string_view text);

// True when nothing is left after trimming.
inline bool is_blank(std::string_view text) { return trim_white(text).empty(); }

}  // namespace zarn::text
