#pragma once
// The words a user reads about a failed operation ("刷新失败：无法连接服务器"),
// through the translation system.
#include <QString>

#include "service/Service.h"

namespace mailvane {

QString OperationFailureText(Operation operation, const OperationFailure& failure);

}  // namespace mailvane
