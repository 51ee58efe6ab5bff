#include "platform/window/win32/ShownText.h"

#include "platform/files/windows/WideNames.h"

namespace tolvane {

std::wstring ShownText(const char* utf8) {
    Expected<std::wstring> wide = Wtf8ToWide(utf8 ? utf8 : "");
    if (wide) {
        return *wide;
    }
    std::wstring shown;
    for (const char* p = utf8; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        shown += byte < 0x80 ? static_cast<wchar_t>(byte) : L'\xFFFD';
    }
    return shown;
}

} // namespace tolvane
