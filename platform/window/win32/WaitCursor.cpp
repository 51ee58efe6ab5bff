#include "platform/window/win32/WaitCursor.h"

namespace {

// The wait cursors alive on this thread: a cursor is a thread's own on Windows.
thread_local int t_nWaits = 0;

} // namespace

CWaitCursor::CWaitCursor() : m_hBefore(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {
    ++t_nWaits;
}

CWaitCursor::~CWaitCursor() {
    --t_nWaits;
    ::SetCursor(m_hBefore);
}

namespace tolvane {

bool IsWaitCursorShown() {
    return t_nWaits > 0;
}

} // namespace tolvane
