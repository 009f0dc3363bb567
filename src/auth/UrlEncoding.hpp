// The three text codings of the sign-in, each by its own rules on purpose:
// the authorize URL's values use RFC 3986's unreserved set, the token
// request's body the URL Standard's application/x-www-form-urlencoded
// serializer, and the callback's query values are decoded the way a form
// parser reads them ("+" is a blank, a bad "%" stays as it is).
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::auth {

using FormField = std::pair<std::string, std::string>;

// A to Z, a to z, 0 to 9, "-", ".", "_", "~" stay; every other byte is
// "%" and two upper-case hexadecimal digits.
std::string percent_encode_unreserved(std::string_view text);

// Letters, digits and "*-._" stay, a blank is "+", every other byte is %XX;
// fields joined by "&", name and value by "=".
std::string form_urlencode(const std::vector<FormField>& fields);

// "+" becomes a blank, then "%" with two hexadecimal digits becomes that
// byte; the result is read as UTF-8 with invalid sequences replaced.
std::string decode_query_value(std::string_view raw);

}  // namespace zarn::auth
