// How the HTML view presents a mail: markup as markup, plain text as text.
#include <gtest/gtest.h>

#include "service/MailDocument.h"
#include "text/CodePage.h"

namespace mailvane {
namespace {

struct MarkupCase {
  const char* content;
  bool html;
};

TEST(MailDocumentTest, TellsMarkupFromPlainText) {
  const MarkupCase cases[] = {
      {"<html><body>x</body></html>", true},
      {"<p>Hello</p>", true},
      {"line one<br>line two", true},
      {"<DIV class=a>x</DIV>", true},
      {"<!DOCTYPE html><title>t</title>", true},
      {"<!-- a comment -->text", true},
      {"<a href=\"https://x.example\">x</a>", true},
      {"Hello,\r\nplain text only.\r\n", false},
      {"From: Ann <ann@example.org>", false},
      {"if a < b and b > c", false},
      {"<notatag> and <b", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeHtml(c.content), c.html) << c.content;
}

TEST(MailDocumentTest, PlainTextKeepsItsLinesAndNeverBecomesMarkup) {
  const std::string html = PlainTextAsHtml("a <b>bold</b> & \"q\"\r\nsecond line");
  EXPECT_NE(html.find("a &lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot;\r\nsecond line"), std::string::npos)
      << html;
  EXPECT_NE(html.find("white-space:pre-wrap"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
}

TEST(MailDocumentTest, WebLinksBecomeAnchorsWithoutTheSentenceAroundThem) {
  const std::string html =
      PlainTextAsHtml("See https://status.example/run?id=2&view=full. Or (http://x.example/a).");
  EXPECT_NE(html.find("<a href=\"https://status.example/run?id=2&amp;view=full\">"
                      "https://status.example/run?id=2&amp;view=full</a>. Or ("),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<a href=\"http://x.example/a\">http://x.example/a</a>)."), std::string::npos) << html;
  // Only http and https; a link cannot carry a quote out of its attribute.
  const std::string other = PlainTextAsHtml("javascript:alert(1) ftp://x https://x\"onmouseover=y");
  EXPECT_EQ(other.find("href=\"javascript"), std::string::npos);
  EXPECT_EQ(other.find("href=\"ftp"), std::string::npos);
  EXPECT_NE(other.find("<a href=\"https://x\">https://x</a>&quot;onmouseover=y"), std::string::npos) << other;
}

TEST(MailDocumentTest, TwoByteCharactersStayWholeBesideLinks) {
  const std::string text = Utf8ToLocal("链接：https://lanting.example/a 点击");
  const std::string html = PlainTextAsHtml(text);
  EXPECT_NE(html.find(Utf8ToLocal("链接：<a href=\"https://lanting.example/a\">https://lanting.example/a</a> 点击")),
            std::string::npos);
  EXPECT_FALSE(LooksLikeHtml(Utf8ToLocal("价格<p")));  // no tag at the end of the text
}

TEST(MailDocumentTest, MailDocumentPassesMarkupThroughUnchanged) {
  EXPECT_EQ(MailDocument("<p>x</p>"), "<p>x</p>");
  EXPECT_NE(MailDocument("x").find("<pre"), std::string::npos);
}

}  // namespace
}  // namespace mailvane
