#include "platform/window/Log.h"

namespace tolvane {
Q_LOGGING_CATEGORY(lcTolvane, "tolvane")
} // namespace tolvane
