#pragma once
// The strip below the mail list: the mailbox's time left, counting down each
// second without a request, and what failed last and why, until the failed
// operation next succeeds. It lies in the form's free space and takes no
// focus: a failure is told without a box and without stealing the focus.
#include <QLabel>
#include <QMap>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "service/Service.h"

namespace mailvane {

class StatusStrip : public QWidget {
 public:
  explicit StatusStrip(QWidget* window);

  // The mailbox's end time in seconds since the epoch; nullopt shows no
  // countdown (an end time that does not parse, or none yet).
  void SetEndTime(std::optional<qint64> endTime);
  void ShowFailure(Operation operation, const QString& text);
  void ClearFailure(Operation operation);
  bool HasFailure(Operation operation) const { return failures_.contains(operation); }

  QLabel* timeLeft() const { return timeLeft_; }
  QLabel* failure() const { return failure_; }

 private:
  void Tick();
  void ShowFailures();

  QLabel* timeLeft_;
  QLabel* failure_;
  QTimer ticker_;
  std::optional<qint64> endTime_;
  QMap<Operation, QString> failures_;
  QList<Operation> order_;  // the latest failure last
};

}  // namespace mailvane
