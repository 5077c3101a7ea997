#include "app/TextBoxFiller.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace mailvane {

namespace {

constexpr qsizetype kPieceLength = 64 * 1024;
constexpr const char* kFillerName = "mailvaneTextBoxFiller";

// Where the piece of text starting at start ends: always right after a line
// break, so that no piece adds to a line an earlier piece began (the box
// would lay that line out again at each piece), and no "\r\n" or surrogate
// pair is ever split. A line longer than a piece makes a piece of its own.
qsizetype PieceEnd(const QString& text, qsizetype start) {
  const qsizetype end = start + kPieceLength;
  if (end >= text.size()) return text.size();
  qsizetype lineBreak = text.lastIndexOf(QLatin1Char('\n'), end - 1);
  if (lineBreak < start) lineBreak = text.indexOf(QLatin1Char('\n'), end);
  return lineBreak < 0 ? text.size() : lineBreak + 1;
}

}  // namespace

TextBoxFiller::TextBoxFiller(QPlainTextEdit* edit, QString rest)
    : QObject(edit), edit_(edit), rest_(std::move(rest)) {
  setObjectName(kFillerName);
}

TextBoxFiller* TextBoxFiller::Of(QPlainTextEdit* edit) {
  return edit->findChild<TextBoxFiller*>(kFillerName, Qt::FindDirectChildrenOnly);
}

void TextBoxFiller::Show(QPlainTextEdit* edit, QString text) {
  if (TextBoxFiller* earlier = Of(edit)) {  // its rest belongs to a text no longer shown
    earlier->Finish();
    delete earlier;
  }
  const qsizetype firstEnd = PieceEnd(text, 0);
  if (firstEnd == text.size()) {
    edit->setPlainText(text);
    return;
  }
  edit->setPlainText(text.left(firstEnd));
  // Pieces appended are no edits of the user's: nothing to undo, as after
  // setPlainText.
  edit->document()->setUndoRedoEnabled(false);
  auto* filler = new TextBoxFiller(edit, std::move(text));
  filler->next_ = firstEnd;
  QTimer::singleShot(0, filler, &TextBoxFiller::AppendPiece);
}

void TextBoxFiller::Complete(QPlainTextEdit* edit) {
  if (TextBoxFiller* filler = Of(edit)) {
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    end.insertText(filler->rest_.sliced(filler->next_));
    filler->next_ = filler->rest_.size();
    filler->Finish();
  }
}

void TextBoxFiller::AppendPiece() {
  if (next_ >= rest_.size()) return;  // completed at once meanwhile
  const qsizetype end = PieceEnd(rest_, next_);
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(rest_.sliced(next_, end - next_));
  next_ = end;
  if (next_ < rest_.size())
    QTimer::singleShot(0, this, &TextBoxFiller::AppendPiece);
  else
    Finish();
}

void TextBoxFiller::Finish() {
  edit_->document()->setUndoRedoEnabled(true);
  deleteLater();
  setObjectName(QString());  // no longer found while it waits to be deleted
}

}  // namespace mailvane
