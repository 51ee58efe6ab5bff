// The program's one logging category. Paths that should never happen (a template that names
// a control class nobody makes, a control looked up by a number its dialog does not have)
// warn in it, so that a fault shows in the log rather than as a control that does nothing.
#pragma once

#include <QLoggingCategory>

namespace tolvane {
Q_DECLARE_LOGGING_CATEGORY(lcTolvane)
} // namespace tolvane
