// A long text reaches a text box in pieces: the box ends with exactly what
// setPlainText would have given it, and a read or a new text in between
// loses or mixes nothing.
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include "app/TextBoxFiller.h"
#include "tests/app/WindowTestSupport.h"

namespace mailvane {
namespace {

// What setPlainText makes of text, the measure for the pieces.
QString AtOnce(const QString& text) {
  QPlainTextEdit edit;
  edit.setPlainText(text);
  return edit.toPlainText();
}

bool WaitUntilWhole(QPlainTextEdit& edit, const QString& expected) {
  for (int turn = 0; turn < 2000 && edit.toPlainText() != expected; ++turn)
    QTest::qWait(5);
  return edit.toPlainText() == expected;
}

// Long texts, with what may be cut badly at a piece's end: "\r\n" (one
// line break, two if split), surrogate pairs, lines longer than a piece
// (added to by no later piece), and breaks right at the piece size.
struct LongText {
  const char* name;
  QString text;
  bool inPieces;
};

std::vector<LongText> LongTexts() {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xA7");  // a surrogate pair
  QString crlf;
  while (crlf.size() < 300'000) crlf += QString(1021, 'a') + "\r\n";
  QString pairs;
  while (pairs.size() < 300'000) pairs += "x" + emoji + emoji + (pairs.size() % 7 ? " " : "\n");
  QString longLines;
  for (int line = 0; line < 3; ++line) longLines += QString(100'000, 'w') + "\r\n";
  QString oneLine;
  while (oneLine.size() < 200'000) oneLine += "word ";
  QString exact;
  while (exact.size() < 300'000) exact += QString(65'535, 'b') + "\n";
  return {{"crlf", crlf, true},
          {"surrogates", pairs, true},
          {"longLines", longLines, true},
          {"oneLine", oneLine, false},
          {"exactPieces", exact, true}};
}

TEST(TextBoxFillerTest, PiecesEndAsTheWholeTextAtOnce) {
  for (const LongText& sample : LongTexts()) {
    QPlainTextEdit edit;
    TextBoxFiller::Show(&edit, sample.text);
    EXPECT_EQ(edit.toPlainText().size() < AtOnce(sample.text).size(), sample.inPieces) << sample.name;
    EXPECT_TRUE(WaitUntilWhole(edit, AtOnce(sample.text))) << sample.name;
    EXPECT_FALSE(edit.document()->isUndoAvailable()) << sample.name;
    EXPECT_TRUE(edit.document()->isUndoRedoEnabled()) << sample.name;
  }
}

TEST(TextBoxFillerTest, ShortTextIsShownAtOnce) {
  QPlainTextEdit edit;
  TextBoxFiller::Show(&edit, "a short mail\r\nof two lines");
  EXPECT_EQ(edit.toPlainText(), "a short mail\nof two lines");
}

TEST(TextBoxFillerTest, CompleteMakesTheTextWholeAtOnce) {
  const QString text = LongTexts()[0].text;
  QPlainTextEdit edit;
  TextBoxFiller::Show(&edit, text);
  TextBoxFiller::Complete(&edit);
  EXPECT_EQ(edit.toPlainText(), AtOnce(text));
  QTest::qWait(50);  // the turns already asked for add nothing
  EXPECT_EQ(edit.toPlainText(), AtOnce(text));
}

TEST(TextBoxFillerTest, ANewTextDropsTheRestOfTheOldOne) {
  QPlainTextEdit edit;
  TextBoxFiller::Show(&edit, LongTexts()[0].text);
  const QString second = LongTexts()[1].text;
  TextBoxFiller::Show(&edit, second);
  EXPECT_TRUE(WaitUntilWhole(edit, AtOnce(second)));
  TextBoxFiller::Show(&edit, LongTexts()[4].text);
  TextBoxFiller::Show(&edit, "short");
  QTest::qWait(50);
  EXPECT_EQ(edit.toPlainText(), "short");
}

}  // namespace
}  // namespace mailvane
