#pragma once
// Texts as fields of the stores' line files: tab separates fields and LF ends
// lines, so tab, CR, LF and backslash are written as \t, \r, \n and \\. Works
// on bytes: any byte string round-trips, whatever its code page.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mailvane {

void AppendEscaped(std::string& out, std::string_view text);
// nullopt for a backslash not followed by one of t, r, n, backslash.
std::optional<std::string> Unescaped(std::string_view field);

// The tab-separated fields of a line (escaped texts contain no tab).
std::vector<std::string_view> SplitFields(std::string_view line);
// The lines of a file; a last line without its LF counts too.
std::vector<std::string_view> SplitLines(std::string_view content);

}  // namespace mailvane
