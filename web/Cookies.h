#pragma once
// The cookie text: the service's cookies as name=value pairs joined by "; ".
#include <string>
#include <string_view>

namespace mailvane {

// The first name=value of every Set-Cookie line of a response header text;
// a pair longer than 4,096 bytes is dropped, as browsers drop it.
std::string CookiesFromHeaders(std::string_view headers);

// Merges the cookies of the latest response into the text held so far. Both
// variables are rewritten: newCookies loses its spaces, oldCookies receives
// the merged text, which is also returned. Pairs longer than 4,096 bytes,
// held or new, are not kept.
std::string MergeCookies(std::string& oldCookies, std::string& newCookies);

}  // namespace mailvane
