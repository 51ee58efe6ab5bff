#include "platform/window/win32/WaitCursor.h"

CWaitCursor::CWaitCursor() : m_hBefore(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() {
    ::SetCursor(m_hBefore);
}
