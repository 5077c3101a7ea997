#pragma once
// How the HTML view presents a mail's content. Content without markup is
// plain text: shown as such (line breaks kept, web links clickable), never
// read as markup. Texts are local (code page 936).
#include <string>
#include <string_view>

namespace mailvane {

// True when the content holds HTML markup: a tag such as <p>, <br>, <div>,
// <html>, <table>, <a href=...>, a comment or a doctype. A "<" that begins
// no tag (a mail quoting "a < b" or an address in angle brackets) is no
// markup.
bool LooksLikeHtml(std::string_view content);

// Plain text as an HTML document: every character escaped, line breaks kept
// (pre-wrap), http and https links made into anchors.
std::string PlainTextAsHtml(std::string_view content);

// The document the view shows for content.
inline std::string MailDocument(std::string_view content) {
  return LooksLikeHtml(content) ? std::string(content) : PlainTextAsHtml(content);
}

}  // namespace mailvane
