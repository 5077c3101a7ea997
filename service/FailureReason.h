#pragma once
// What a user is told about a failed operation: the kind, from the request's
// outcome and whether the answer was the service's. The window words it (and
// translates it); this layer only classifies.
#include <string>

#include "web/RequestFailure.h"

namespace mailvane {

enum class FailureKind {
  kNone,
  kNoConnection,
  kRefused,
  kTimedOut,
  kTlsFailure,
  kHttpStatus,
  kUnrecognisedAnswer,
  kCancelled,
  kServiceRefused,  // the service answered, and said no
};

struct OperationFailure {
  FailureKind kind = FailureKind::kNone;
  int httpStatus = 0;  // for kHttpStatus

  bool operator==(const OperationFailure&) const = default;
};

// request: LastRequestFailure() right after the call; answerRecognised: the
// answer was a success (or a refusal) of the service. kNone only when the
// request succeeded and the answer was recognised.
OperationFailure JudgeOperation(const RequestFailure& request, bool answerRecognised);

// The Chinese plain words for a kind ("无法连接服务器", "连接被拒绝", "请求超时",
// "安全连接失败", "服务返回错误 404", "服务返回了无法识别的内容", "已取消"), code
// page 936; "" for kNone. Used by tests and logs (the window translates its own copy).
std::string FailureWords(const OperationFailure& failure);

}  // namespace mailvane
