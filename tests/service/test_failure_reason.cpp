// From a request's outcome to what the user is told.
#include <gtest/gtest.h>

#include "service/FailureReason.h"
#include "text/CodePage.h"

namespace mailvane {
namespace {

TEST(FailureReasonTest, JudgesEveryOutcome) {
  using R = RequestOutcome;
  using K = FailureKind;
  const struct {
    RequestOutcome outcome;
    int httpStatus;
    bool recognised;
    OperationFailure expected;
  } cases[] = {
      {R::kOk, 200, true, {K::kNone, 0}},
      {R::kOk, 200, false, {K::kUnrecognisedAnswer, 0}},
      {R::kHttpError, 404, false, {K::kHttpStatus, 404}},
      {R::kHttpError, 503, true, {K::kHttpStatus, 503}},  // an error status is never a success
      {R::kCannotResolve, 0, false, {K::kNoConnection, 0}},
      {R::kCannotConnect, 200, false, {K::kNoConnection, 0}},  // a status before the loss is not told
      {R::kRefused, 0, false, {K::kRefused, 0}},
      {R::kTimedOut, 0, false, {K::kTimedOut, 0}},
      {R::kTimedOut, 0, true, {K::kTimedOut, 0}},
      {R::kTlsFailure, 0, false, {K::kTlsFailure, 0}},
      {R::kCancelled, 0, false, {K::kCancelled, 0}},
      {R::kTooLarge, 200, false, {K::kUnrecognisedAnswer, 0}},
      {R::kBadUrl, 0, false, {K::kUnrecognisedAnswer, 0}},
      {R::kOtherFailure, 0, false, {K::kUnrecognisedAnswer, 0}},
  };
  for (const auto& c : cases) {
    const OperationFailure judged = JudgeOperation({c.outcome, 0, c.httpStatus}, c.recognised);
    EXPECT_EQ(judged.kind, c.expected.kind) << static_cast<int>(c.outcome) << " " << c.recognised;
    EXPECT_EQ(judged.httpStatus, c.expected.httpStatus) << static_cast<int>(c.outcome);
  }
}

TEST(FailureReasonTest, WordsInCodePage936) {
  using K = FailureKind;
  const struct {
    OperationFailure failure;
    const char* utf8;
  } cases[] = {
      {{K::kNone, 0}, ""},
      {{K::kNoConnection, 0}, "无法连接服务器"},
      {{K::kRefused, 0}, "连接被拒绝"},
      {{K::kTimedOut, 0}, "请求超时"},
      {{K::kTlsFailure, 0}, "安全连接失败"},
      {{K::kHttpStatus, 404}, "服务返回错误 404"},
      {{K::kHttpStatus, 503}, "服务返回错误 503"},
      {{K::kUnrecognisedAnswer, 0}, "服务返回了无法识别的内容"},
      {{K::kCancelled, 0}, "已取消"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalToUtf8(FailureWords(c.failure)), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace mailvane
