#pragma once
#include <QIcon>

namespace mailvane {

// The program's icon for its window, tray and notifications.
QIcon AppIcon();

}  // namespace mailvane
