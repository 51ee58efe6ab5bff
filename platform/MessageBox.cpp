#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {
std::function<int(const CString&, unsigned)>& Handler() {
    static std::function<int(const CString&, unsigned)> handler;
    return handler;
}

tolvane::MessageBoxWindow& Window() {
    static tolvane::MessageBoxWindow window;
    return window;
}

// The refusal of each kind of box; any other box is told OK.
struct Refusal {
    UINT type;
    int answer;
};
constexpr Refusal kRefusals[] = {{MB_YESNO, IDNO}, {MB_OKCANCEL, IDCANCEL}};

int UnansweredMessageBox(const CString& text, UINT type) {
    std::fprintf(stderr, "%s: %s\n", AfxGetAppName().GetString(), text.GetString());
    for (const Refusal& refusal : kRefusals) {
        if (refusal.type == type) {
            return refusal.answer;
        }
    }
    return IDOK;
}

// Borrowed, not owned: the details must outlive the scope object that offers them.
const tolvane::MessageBoxDetails* g_pDetails = nullptr;

} // namespace

namespace tolvane {

ScopedMessageBoxDetails::ScopedMessageBoxDetails(const MessageBoxDetails* pDetails)
    : m_pPrevious(g_pDetails) {
    g_pDetails = pDetails;
}

ScopedMessageBoxDetails::~ScopedMessageBoxDetails() {
    // Nested scopes must end in reverse order, or a stale pointer comes back.
    g_pDetails = m_pPrevious;
}

const MessageBoxDetails* OfferedMessageBoxDetails() {
    return g_pDetails;
}

void SetMessageBoxWindow(MessageBoxWindow window) {
    Window() = std::move(window);
}

} // namespace tolvane

void SetMessageBoxHandler(std::function<int(const CString& text, unsigned type)> handler) {
    Handler() = std::move(handler);
}

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/) {
    CString strText(text);
    if (Handler()) {
        return Handler()(strText, type);
    }
    if (Window()) {
        return Window()(strText, type);
    }
    return UnansweredMessageBox(strText, type);
}
