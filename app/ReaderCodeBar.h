#pragma once
// A slim bar in the reader panel's caption row, right of the subject and
// left of "HTML读取": the opened mail's code with a button that copies it,
// a button that opens its verification link in the desktop browser, or why
// the mail could not be read. It covers none of the panel's controls.
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace mailvane {

class ReaderCodeBar : public QWidget {
 public:
  explicit ReaderCodeBar(QWidget* readerPanel);

  // code and link of the opened mail (UTF-8 as Qt holds it); empty: none.
  void ShowMail(const QString& code, const QString& link);
  void ShowFailure(const QString& text);
  void Clear();

  QString code() const { return code_; }
  QString link() const { return link_; }
  QToolButton* copyButton() const { return copy_; }
  QToolButton* openLinkButton() const { return open_; }

 private:
  void Arrange();

  QLabel* label_;
  QToolButton* copy_;
  QToolButton* open_;
  QString code_;
  QString link_;
};

}  // namespace mailvane
