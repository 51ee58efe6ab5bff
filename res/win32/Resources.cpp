// The program's images and strings on Windows: the resources that res/tolvane.rc links into the
// program, loaded by the system (LoadIconW, LoadBitmapW, LoadStringW); the strings come out as
// UTF-8, the program's text.
#include "res/Resources.h"

#include "platform/files/windows/WideNames.h"

#include <string>
#include <string_view>

namespace {

HINSTANCE Program() {
    return ::GetModuleHandleW(nullptr);
}

} // namespace

HICON LoadIconResource(UINT nID) {
    return ::LoadIconW(Program(), MAKEINTRESOURCEW(nID));
}

HBITMAP LoadBitmapResource(const char* pszName) {
    const tolvane::Expected<std::wstring> name = tolvane::Wtf8ToWide(pszName);
    return name ? ::LoadBitmapW(Program(), name->c_str()) : nullptr;
}

CString LoadStringResource(UINT nID) {
    // With a buffer size of 0 the system hands out the string where it stands in the resources,
    // read only and without an ending zero, and returns its length.
    const wchar_t* pText = nullptr;
    const int nLength = ::LoadStringW(Program(), nID, reinterpret_cast<LPWSTR>(&pText), 0);
    if (nLength <= 0 || !pText) {
        return CString();
    }
    return CString(
        tolvane::WideToWtf8(std::wstring_view(pText, static_cast<size_t>(nLength))).c_str());
}
