/*
 * Decides whether mail content is markup and, when it is not, wraps it as an escaped HTML document
 * with clickable links. LooksLikeHtml looks for a '<' that starts a comment, a doctype or one of
 * the listed tag names. PlainTextAsHtml copies the text through AppendEscaped and turns http and
 * https links into anchors. All three scans step over any byte at or above 0x80 together with the
 * byte after it, so a trail byte is never read as '<', 'h' or a link's end.
 */
#include "service/MailDocument.h"

#include <array>
#include <cctype>

namespace mailvane {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Tag names that only markup uses; an address like <name@host> is none.
constexpr std::array<std::string_view, 40> kTagNames = {
    "a", "abbr", "b", "blockquote", "body", "br", "center", "code", "div", "em", "font", "h1",
    "h2", "h3", "h4", "h5", "h6", "head", "hr", "html", "i", "img", "li", "meta", "ol", "p",
    "pre", "span", "strong", "style", "table", "tbody", "td", "th", "title", "tr", "u", "ul",
    "section", "header"};

// The tag name that begins at text[at] (after "<" or "</"), when it is one
// of the markup names and ends where a tag name ends.
bool MarkupTagAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  // At most 12 letters or digits are taken; a longer name fails the check below, because the
  // character after them still belongs to the name.
  while (end < text.size() && end - at < 12 && (IsAsciiLetter(text[end]) || std::isdigit(static_cast<unsigned char>(text[end]))))
    ++end;
  // An empty name, or one that runs to the end of the text, is no tag: "<p" as the last two bytes
  // has nothing to close it.
  if (end == at || end >= text.size()) return false;
  const char next = text[end];
  if (next != '>' && next != ' ' && next != '/' && next != '\t' && next != '\r' && next != '\n')
    return false;
  std::string name;
  // Lowercased so that "<BR>" and "<Br>" both match "br".
  for (std::size_t i = at; i < end; ++i) name += Lower(text[i]);
  for (std::string_view tag : kTagNames)
    if (name == tag) return true;
  return false;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  // Callers pass at no greater than text.size(), or the subtraction wraps. The prefix must be
  // lowercase, since only the text side is lowered.
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[at + i]) != prefix[i]) return false;
  return true;
}

// Characters that end a web link in running text.
bool EndsLink(unsigned char c) {
  // Spaces, control characters and every byte at or above 0x80 end a link, so a link stops before
  // adjoining Chinese text.
  return c <= ' ' || c >= 0x80 || c == '"' || c == '<' || c == '>' || c == '\'' || c == '`' ||
         c == '{' || c == '}' || c == '|' || c == '\\' || c == '^';
}

void AppendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {  // a two-byte character, whole
      out += text[i];
      // A lead byte that is the last byte of the text is copied alone.
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\0': break;
      default: out += static_cast<char>(c);
    }
  }
}

}  // namespace

bool LooksLikeHtml(std::string_view content) {
  // A '<' that is the last byte can begin nothing, so the scan stops one byte short.
  for (std::size_t i = 0; i + 1 < content.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(content[i]);
    if (c >= 0x80) {
      ++i;  // a trail byte never begins a tag
      continue;
    }
    if (c != '<') continue;
    if (StartsWithNoCase(content, i + 1, "!--") || StartsWithNoCase(content, i + 1, "!doctype"))
      return true;
    // For "</" the name starts after the slash, so closing tags count too.
    const std::size_t name = content[i + 1] == '/' ? i + 2 : i + 1;
    if (MarkupTagAt(content, name)) return true;
  }
  return false;
}

std::string PlainTextAsHtml(std::string_view content) {
  std::string out =
      "<!DOCTYPE html><html><body>"
      "<pre style=\"white-space:pre-wrap;word-wrap:break-word;font-family:sans-serif\">";
  // Reserves the text's size plus an eighth for escapes and anchors; this is only a hint.
  out.reserve(out.size() + content.size() + content.size() / 8 + 32);
  std::size_t done = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(content[i]);
    if (c >= 0x80) {
      ++i;
      continue;
    }
    if (c != 'h' && c != 'H') continue;
    const bool web = StartsWithNoCase(content, i, "http://") || StartsWithNoCase(content, i, "https://");
    if (!web || (i > 0 && IsAsciiLetter(content[i - 1]))) continue;
    std::size_t end = i;
    while (end < content.size() && !EndsLink(static_cast<unsigned char>(content[end]))) ++end;
    // Sentence marks after a link belong to the sentence.
    while (end > i && std::string_view(".,;:!?)]").find(content[end - 1]) != std::string_view::npos) --end;
    const std::string_view link = content.substr(i, end - i);
    if (link.find("://") + 3 >= link.size()) continue;  // a scheme with no host
    AppendEscaped(out, content.substr(done, i - done));
    out += "<a href=\"";
    AppendEscaped(out, link);
    out += "\">";
    AppendEscaped(out, link);
    out += "</a>";
    // done marks the first byte not yet copied. Setting i to end - 1 lets the loop's ++i resume
    // right after the link.
    done = end;
    i = end - 1;
  }
  AppendEscaped(out, content.substr(done));
  out += "</pre></body></html>";
  return out;
}

}  // namespace mailvane
