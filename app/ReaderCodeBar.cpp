/*
 * Shows the opened mail's code, with buttons to copy it and to open its link, or else a failure
 * text in red. ShowMail and ShowFailure set code_, link_ and the label, then call Arrange. Arrange
 * hides each part that has nothing to show, and hides the whole bar when all parts are empty.
 * Clear is ShowMail with both values empty; the constructor ends with it, so the bar starts
 * hidden.
 */
#include "app/ReaderCodeBar.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>

namespace mailvane {

namespace {

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The same height as the bar, 17, so the buttons fill the caption row and do not grow it.
  button->setFixedHeight(17);
  return button;
}

}  // namespace

ReaderCodeBar::ReaderCodeBar(QWidget* readerPanel) : QWidget(readerPanel) {
  setObjectName(QStringLiteral("readerCodeBar"));
  // The panel's caption row: 选择框2 begins at 464, 标签2 at 17.
  setGeometry(190, 0, 272, 17);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("readerCodeLabel"));
  label_->setTextFormat(Qt::PlainText);
  copy_ = MakeButton(this, "copyCodeButton", QCoreApplication::translate("Mailvane", "复制验证码"));
  open_ = MakeButton(this, "openLinkButton", QCoreApplication::translate("Mailvane", "打开链接"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addStretch(1);
  layout->addWidget(label_);
  layout->addWidget(copy_);
  layout->addWidget(open_);
  connect(copy_, &QToolButton::clicked, this, [this] {
    if (!code_.isEmpty()) QApplication::clipboard()->setText(code_);
  });
  connect(open_, &QToolButton::clicked, this, [this] {
    // Only a link that parses in strict mode with an http or https scheme is opened. Anything
    // else, including the empty link_ left by ShowFailure, does nothing.
    const QUrl url(link_, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
      QDesktopServices::openUrl(url);
  });
  Clear();
}

void ReaderCodeBar::ShowMail(const QString& code, const QString& link) {
  code_ = code;
  link_ = link;
  label_->setStyleSheet({});
  label_->setText(code.isEmpty() ? QString() : code);
  label_->setToolTip(code.isEmpty() ? QString() : QCoreApplication::translate("Mailvane", "验证码"));
  open_->setToolTip(link);
  Arrange();
}

void ReaderCodeBar::ShowFailure(const QString& text) {
  code_.clear();
  link_.clear();
  label_->setStyleSheet(QStringLiteral("color: #b00020;"));
  // The text is elided to the bar's full width, because Arrange hides both buttons after a
  // failure; the tooltip keeps the whole text.
  label_->setText(label_->fontMetrics().elidedText(text, Qt::ElideRight, width()));
  label_->setToolTip(text);
  Arrange();
}

void ReaderCodeBar::Clear() { ShowMail({}, {}); }

void ReaderCodeBar::Arrange() {
  copy_->setVisible(!code_.isEmpty());
  open_->setVisible(!link_.isEmpty());
  label_->setVisible(!label_->text().isEmpty());
  setVisible(!code_.isEmpty() || !link_.isEmpty() || !label_->text().isEmpty());
  // raise() keeps the bar above its sibling widgets in the panel, so it is drawn over the caption
  // row.
  raise();
}

}  // namespace mailvane
