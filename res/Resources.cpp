#include "res/Resources.h"

#include "res/Pictures.h"
#include "res/Strings.h"
#include "res/resource.h"

#include <cstring>

HICON LoadIconResource(UINT nID) {
    if (nID != IDR_MAINFRAME) {
        return nullptr;
    }
    static IconResource icon = [] {
        // Drawn for the screens there are when the icon is first asked for.
        const qreal ratio = tolvane::ScreenPixelRatio();
        return IconResource{IDR_MAINFRAME,
                            tolvane::DrawPicture(tolvane::Picture::Icon, {32, 32}, ratio),
                            tolvane::DrawPicture(tolvane::Picture::SmallIcon, {16, 16}, ratio),
                            tolvane::ApplicationIcon()};
    }();
    return &icon;
}

HBITMAP LoadBitmapResource(const char* pszName) {
    if (!pszName || std::strcmp(pszName, "EXPLORER") != 0) {
        return nullptr;
    }
    static BitmapResource bitmap{
        "EXPLORER",
        tolvane::DrawPicture(tolvane::Picture::Browse, {15, 15}, tolvane::ScreenPixelRatio())};
    return &bitmap;
}

namespace {

struct StringResource {
    UINT nID;
    const char* pszText;
};

constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, TOLVANE_TEXT_ABOUTBOX},
    {IDS_PREVIEW, TOLVANE_TEXT_PREVIEW},
};

} // namespace

CString LoadStringResource(UINT nID) {
    for (const StringResource& entry : kStrings) {
        if (entry.nID == nID) {
            return CString(entry.pszText);
        }
    }
    return CString();
}
