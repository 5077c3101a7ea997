/*
 * Builds the sentence a user reads about a failed operation from two translated parts, the
 * operation's name and the failure's reason. A translated template joins them, so a translation
 * can reorder the two parts. Both parts come from switches over the enums, with an empty string
 * for a value that no case lists.
 */
#include "app/FailureText.h"

#include <QCoreApplication>

namespace mailvane {

namespace {

// Each Operation maps to its translated name. A value outside the listed cases falls through to an
// empty string.
QString OperationName(Operation operation) {
  switch (operation) {
    case Operation::kFetchMailbox: return QCoreApplication::translate("Mailvane", "获取邮箱");
    case Operation::kChangeMailbox: return QCoreApplication::translate("Mailvane", "更换邮箱");
    case Operation::kRefresh: return QCoreApplication::translate("Mailvane", "刷新");
    case Operation::kViewMail: return QCoreApplication::translate("Mailvane", "读取邮件");
    case Operation::kLoadCaptcha: return QCoreApplication::translate("Mailvane", "获取验证码图片");
    case Operation::kDeleteMail: return QCoreApplication::translate("Mailvane", "删除邮件");
    case Operation::kSendReply: return QCoreApplication::translate("Mailvane", "回复");
    case Operation::kReadNewMail: return QCoreApplication::translate("Mailvane", "读取新邮件");
  }
  return {};
}

QString Reason(const OperationFailure& failure) {
  // kHttpStatus is the only reason that carries a number: status 503 gives the translated text
  // followed by 503. kNone gives an empty reason, so the sentence ends at the colon.
  switch (failure.kind) {
    case FailureKind::kNone: return {};
    case FailureKind::kNoConnection: return QCoreApplication::translate("Mailvane", "无法连接服务器");
    case FailureKind::kRefused: return QCoreApplication::translate("Mailvane", "服务器拒绝连接");
    case FailureKind::kTimedOut: return QCoreApplication::translate("Mailvane", "连接超时");
    case FailureKind::kTlsFailure: return QCoreApplication::translate("Mailvane", "安全连接失败");
    case FailureKind::kHttpStatus:
      return QCoreApplication::translate("Mailvane", "服务返回错误 %1").arg(failure.httpStatus);
    case FailureKind::kUnrecognisedAnswer:
      return QCoreApplication::translate("Mailvane", "服务返回了无法识别的内容");
    case FailureKind::kServiceRefused: return QCoreApplication::translate("Mailvane", "服务拒绝了请求");
    case FailureKind::kCancelled: return QCoreApplication::translate("Mailvane", "已取消");
  }
  return {};
}

}  // namespace

QString OperationFailureText(Operation operation, const OperationFailure& failure) {
  // kRefresh with kTimedOut gives "刷新失败：连接超时". The template is translated whole rather than glued
  // together here.
  return QCoreApplication::translate("Mailvane", "%1失败：%2").arg(OperationName(operation), Reason(failure));
}

}  // namespace mailvane
