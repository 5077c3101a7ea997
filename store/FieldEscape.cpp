/*
 * Escaping and unescaping are exact inverses over the four special bytes, so a field written here
 * reads back unchanged. The splitters return views into the caller's buffer, which must outlive
 * them.
 */
#include "store/FieldEscape.h"

namespace mailvane {

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

std::optional<std::string> Unescaped(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    // A lone backslash at the end, as in "a\", rejects the field instead of dropping the byte.
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case 'n': text += '\n'; break;
      case '\\': text += '\\'; break;
      default: return std::nullopt;
    }
  }
  return text;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    // An empty line still yields one empty field, and "a\t" yields two: "a" and "".
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  // Empty content gives no lines, and "x\n" gives one, with no empty line after it.
  while (!content.empty()) {
    const std::size_t feed = content.find('\n');
    lines.push_back(content.substr(0, feed));
    if (feed == std::string_view::npos) break;
    content.remove_prefix(feed + 1);
  }
  return lines;
}

}  // namespace mailvane
