/*
 * Runs the strip's two labels: a countdown to the mailbox's end time, and the failures of
 * operations that are still failing. SetEndTime starts a one-second ticker, and Tick rewrites the
 * countdown until the time has passed. ShowFailure and ClearFailure keep failures_ (one text per
 * operation) and order_ (operations by when they last failed) in step. Both redraw through
 * ShowFailures.
 */
#include "app/StatusStrip.h"

#include <QCoreApplication>
#include <QDateTime>

#include "service/TimeLeft.h"
#include "text/CodePage.h"

namespace mailvane {

namespace {

QLabel* MakeStripLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

}  // namespace

StatusStrip::StatusStrip(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("statusStrip"));
  // Below the list (which ends at 342) and above the window's lower edge.
  setGeometry(8, 343, 568, 17);
  setFocusPolicy(Qt::NoFocus);
  timeLeft_ = MakeStripLabel(this, "timeLeftLabel");
  timeLeft_->setGeometry(0, 0, 140, 17);
  failure_ = MakeStripLabel(this, "failureLabel");
  failure_->setGeometry(146, 0, 422, 17);
  failure_->setStyleSheet(QStringLiteral("color: #b00020;"));
  ticker_.setInterval(1000);
  connect(&ticker_, &QTimer::timeout, this, [this] { Tick(); });
}

void StatusStrip::SetEndTime(std::optional<qint64> endTime) {
  endTime_ = endTime;
  if (endTime_) {
    // Ticks at once, so the countdown appears without waiting a second for the first timeout.
    Tick();
    ticker_.start();
  } else {
    ticker_.stop();
    timeLeft_->clear();
  }
}

void StatusStrip::Tick() {
  if (!endTime_) return;
  const qint64 left = *endTime_ - QDateTime::currentSecsSinceEpoch();
  // At or past the end time (end 1000, now 1000 gives left 0), it shows the expired text and stops
  // ticking; only a new SetEndTime starts it again.
  if (left <= 0) {
    timeLeft_->setText(QCoreApplication::translate("Mailvane", "已过期"));
    ticker_.stop();
    return;
  }
  timeLeft_->setText(QCoreApplication::translate("Mailvane", "剩余 %1")
                         .arg(QString::fromStdString(TimeLeftText(left))));
}

void StatusStrip::ShowFailure(Operation operation, const QString& text) {
  failures_.insert(operation, text);
  // A repeated failure of the same operation replaces its text and moves it to the end of order_,
  // so it is shown first.
  order_.removeAll(operation);
  order_.append(operation);
  ShowFailures();
}

void StatusStrip::ClearFailure(Operation operation) {
  // Clearing an operation that has no failure changes nothing and does not redraw.
  if (!failures_.remove(operation)) return;
  order_.removeAll(operation);
  ShowFailures();
}

// The latest failure first; the others follow while they last.
void StatusStrip::ShowFailures() {
  QStringList texts;
  for (auto it = order_.crbegin(); it != order_.crend(); ++it) texts << failures_.value(*it);
  const QString all = texts.join(QCoreApplication::translate("Mailvane", "；"));
  failure_->setText(failure_->fontMetrics().elidedText(all, Qt::ElideRight, failure_->width()));
  // The tooltip lists each failure on its own line only when there are two or more; a single
  // failure has no tooltip.
  failure_->setToolTip(texts.size() > 1 ? texts.join(QLatin1Char('\n')) : QString());
}

}  // namespace mailvane
