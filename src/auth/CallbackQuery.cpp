/*
 * Walks the query once, piece by piece, filling in the parameters it knows and skipping other
 * keys. A repeated key overwrites the earlier value.
 */
#include "auth/CallbackQuery.hpp"

#include "auth/UrlEncoding.hpp"

namespace zarn::auth {

CallbackParams parse_callback_query(std::string_view url) {
  CallbackParams params;
  // Cutting the fragment first also keeps a "?" inside it from being taken for the query's start.
  url = url.substr(0, url.find('#'));
  auto question = url.find('?');
  if (question == std::string_view::npos) return params;
  std::string_view query = url.substr(question + 1);
  while (true) {
    auto amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    auto eq = piece.find('=');
    std::string_view key = piece.substr(0, eq);
    // "code" without "=" gives an empty value, not an absent one.
    std::string_view raw = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    if (key == "code") params.code = decode_query_value(raw);
    else if (key == "state") params.state = decode_query_value(raw);
    else if (key == "error" || key == "error_description") params.error = decode_query_value(raw);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

}  // namespace zarn::auth
