#include "platform/window/win32/Edit.h"

#include "platform/files/windows/WideNames.h"

#include <commctrl.h>

#include <string>

namespace {

using tolvane::EditOverflow;

struct EditRules {
    int nByteLimit = 0;
    EditOverflow overflow = EditOverflow::Cut;
    // A character beyond U+FFFF comes as two WM_CHARs: once its first half is kept out, so is
    // the second.
    bool bDropLowSurrogate = false;
};

constexpr UINT_PTR kRulesSubclass = 0x746F6C76; // one subclass of ours per edit

// Where an edit keeps its rules: a window property, as the subclass's own look-up
// (GetWindowSubclass) is exported by ordinal alone, which mingw-w64's import library lacks.
constexpr wchar_t kRulesProperty[] = L"tolvane.EditRules";

int Utf8Bytes(std::wstring_view text) {
    return static_cast<int>(tolvane::WideToWtf8(text).size());
}

// The longest start of text, in whole characters, that takes at most nBytes bytes.
std::wstring FittingStart(const std::wstring& text, int nBytes) {
    size_t end = 0;
    int used = 0;
    while (end < text.size()) {
        const bool pair = IS_HIGH_SURROGATE(text[end]) && end + 1 < text.size() &&
                          IS_LOW_SURROGATE(text[end + 1]);
        const size_t next = end + (pair ? 2 : 1);
        used += Utf8Bytes(std::wstring_view(text).substr(end, next - end));
        if (used > nBytes) {
            break;
        }
        end = next;
    }
    return text.substr(0, end);
}

// The bytes the edit's text keeps when its selection is replaced.
int BytesBesideSelection(HWND edit) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    const std::wstring_view all(text);
    return Utf8Bytes(all.substr(0, start)) +
           Utf8Bytes(all.substr(std::min<size_t>(end, all.size())));
}

// What a paste puts into a single-line edit: the clipboard's text up to its first line break.
std::wstring PastedText(HWND edit) {
    std::wstring text;
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(edit)) {
        return text;
    }
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text.substr(0, text.find_first_of(L"\r\n"));
}

// True: the edit may take the insertion as it is. Otherwise the rule has been applied: the part
// that fits put in (Cut), or nothing and a beep (Refuse).
bool Admit(HWND edit, const EditRules& rules, const std::wstring& inserted) {
    if (rules.nByteLimit <= 0 || inserted.empty()) {
        return true;
    }
    const int room = rules.nByteLimit - BytesBesideSelection(edit);
    if (Utf8Bytes(inserted) <= room) {
        return true;
    }
    if (rules.overflow == EditOverflow::Refuse) {
        ::MessageBeep(MB_OK);
        return false;
    }
    const std::wstring fitting = FittingStart(inserted, room);
    if (!fitting.empty()) {
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(fitting.c_str()));
    }
    return false;
}

// A typed character: a high surrogate stands for the whole character it begins.
std::wstring TypedText(WPARAM wParam) {
    const auto c = static_cast<wchar_t>(wParam);
    if (c < L' ' || c == 0x7F || IS_LOW_SURROGATE(c)) {
        return std::wstring();
    }
    return IS_HIGH_SURROGATE(c) ? std::wstring{c, L'\xDC00'} : std::wstring(1, c);
}

LRESULT CALLBACK RulesProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR refData) {
    auto* rules = reinterpret_cast<EditRules*>(refData);
    switch (message) {
    case WM_CHAR:
        if (IS_LOW_SURROGATE(static_cast<wchar_t>(wParam)) && rules->bDropLowSurrogate) {
            rules->bDropLowSurrogate = false;
            return 0;
        }
        if (!Admit(edit, *rules, TypedText(wParam))) {
            rules->bDropLowSurrogate = IS_HIGH_SURROGATE(static_cast<wchar_t>(wParam));
            return 0;
        }
        break;
    case WM_PASTE:
        if (!Admit(edit, *rules, PastedText(edit))) {
            return 0;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(edit, RulesProc, kRulesSubclass);
        ::RemovePropW(edit, kRulesProperty);
        delete rules;
        break;
    default:
        break;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

EditRules* FindRules(HWND edit) {
    return static_cast<EditRules*>(::GetPropW(edit, kRulesProperty));
}

// The edit's rules, the subclass that keeps them put on the edit the first time.
EditRules* RulesOf(HWND edit) {
    if (EditRules* rules = FindRules(edit)) {
        return rules;
    }
    auto* rules = new EditRules;
    if (!::SetPropW(edit, kRulesProperty, rules)) {
        delete rules;
        return nullptr;
    }
    if (!::SetWindowSubclass(edit, RulesProc, kRulesSubclass, reinterpret_cast<DWORD_PTR>(rules))) {
        ::RemovePropW(edit, kRulesProperty);
        delete rules;
        return nullptr;
    }
    return rules;
}

} // namespace

namespace tolvane {

void LimitEditBytes(HWND edit, int nMaxBytes) {
    if (EditRules* rules = edit ? RulesOf(edit) : nullptr) {
        rules->nByteLimit = nMaxBytes > 0 ? nMaxBytes : 0;
    }
    // The system's own limit, in UTF-16 units, never the narrower one: a unit takes at least a
    // byte. 0 lifts it.
    ::SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(nMaxBytes > 0 ? nMaxBytes : 0), 0);
}

int EditByteLimit(HWND edit) {
    const EditRules* rules = edit ? FindRules(edit) : nullptr;
    return rules ? rules->nByteLimit : 0;
}

void SetEditOverflow(CWnd* pEdit, EditOverflow rule) {
    if (EditRules* rules =
            pEdit && pEdit->GetSafeHwnd() ? RulesOf(pEdit->GetSafeHwnd()) : nullptr) {
        rules->overflow = rule;
    }
}

} // namespace tolvane

void CEdit::LimitText(int nMaxBytes) {
    tolvane::LimitEditBytes(m_hWnd, nMaxBytes);
}

int CEdit::GetLimitText() const {
    return tolvane::EditByteLimit(m_hWnd);
}

void CEdit::SetSel(int nStartChar, int nEndChar) {
    ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}
