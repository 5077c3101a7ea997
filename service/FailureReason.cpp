/*
 * Turns a request's outcome, and whether its answer was the service's, into a FailureKind, and
 * gives each kind its plain words. JudgeOperation checks the transport outcome first, and only kOk
 * lets answerRecognised choose between kNone and kUnrecognisedAnswer. FailureWords then words the
 * result as code page 936 text.
 */
#include "service/FailureReason.h"

#include "text/CodePage.h"

namespace mailvane {

OperationFailure JudgeOperation(const RequestFailure& request, bool answerRecognised) {
  switch (request.outcome) {
    case RequestOutcome::kOk:
      // The request got through, but what came back was neither the service's success nor its
      // refusal.
      return {answerRecognised ? FailureKind::kNone : FailureKind::kUnrecognisedAnswer, 0};
    case RequestOutcome::kCannotResolve:
    case RequestOutcome::kCannotConnect: return {FailureKind::kNoConnection, 0};
    case RequestOutcome::kRefused: return {FailureKind::kRefused, 0};
    case RequestOutcome::kTimedOut: return {FailureKind::kTimedOut, 0};
    case RequestOutcome::kTlsFailure: return {FailureKind::kTlsFailure, 0};
    // This is the only kind that carries a status; every other kind has 0, so two failures compare
    // equal by kind alone.
    case RequestOutcome::kHttpError: return {FailureKind::kHttpStatus, request.httpStatus};
    case RequestOutcome::kCancelled: return {FailureKind::kCancelled, 0};
    // Something came back that is no answer of the service.
    case RequestOutcome::kTooLarge:
    case RequestOutcome::kBadUrl:
    case RequestOutcome::kOtherFailure: break;
  }
  // Reached by the three cases that break, and by any outcome value outside the named ones.
  return {FailureKind::kUnrecognisedAnswer, 0};
}

std::string FailureWords(const OperationFailure& failure) {
  switch (failure.kind) {
    case FailureKind::kNone: return {};
    case FailureKind::kNoConnection: return "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7";  // 无法连接服务器
    case FailureKind::kRefused: return "\xC1\xAC\xBD\xD3\xB1\xBB\xBE\xDC\xBE\xF8";  // 连接被拒绝
    case FailureKind::kTimedOut: return "\xC7\xEB\xC7\xF3\xB3\xAC\xCA\xB1";  // 请求超时
    case FailureKind::kTlsFailure: return "\xB0\xB2\xC8\xAB\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC";  // 安全连接失败
    case FailureKind::kHttpStatus:  // 服务返回错误 404
      // A space separates the words from the status number, so a status of 404 ends in " 404".
      return "\xB7\xFE\xCE\xF1\xB7\xB5\xBB\xD8\xB4\xED\xCE\xF3 " + std::to_string(failure.httpStatus);
    case FailureKind::kUnrecognisedAnswer:  // 服务返回了无法识别的内容
      return "\xB7\xFE\xCE\xF1\xB7\xB5\xBB\xD8\xC1\xCB\xCE\xDE\xB7\xA8\xCA\xB6\xB1\xF0\xB5\xC4\xC4\xDA\xC8\xDD";
    case FailureKind::kCancelled: return "\xD2\xD1\xC8\xA1\xCF\xFB";  // 已取消
    // This kind is converted from UTF-8 when called, while the others are written as local bytes.
    case FailureKind::kServiceRefused: return Utf8ToLocal("服务拒绝了请求");
  }
  return {};
}

}  // namespace mailvane
