#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace mailvane {

// Puts a long text into a text box a piece per turn of the event loop.
// QPlainTextEdit takes about 200 ms to take 5 MB at once, which the window
// would spend frozen; in pieces of 64K characters each turn stays short and
// the window paints and answers between them.
class TextBoxFiller : public QObject {
 public:
  // Replaces edit's text with text: at once when it is short, otherwise its
  // first piece now and the rest in the following turns. A later Show on the
  // same box drops what is left of an earlier one.
  static void Show(QPlainTextEdit* edit, QString text);
  // Puts what is left of a fill into edit now, so that its text is whole.
  static void Complete(QPlainTextEdit* edit);

 private:
  TextBoxFiller(QPlainTextEdit* edit, QString rest);
  static TextBoxFiller* Of(QPlainTextEdit* edit);
  // Appends the next piece; finished when nothing is left.
  void AppendPiece();
  void Finish();

  QPlainTextEdit* edit_;
  QString rest_;
  qsizetype next_ = 0;  // where the next piece starts in rest_
};

}  // namespace mailvane
