// The resources windres compiles into the program (res/tolvane.rc), loaded as the program loads
// them: the icon at both its sizes and the browse button's bitmap, pixel by pixel against the
// drawings they are made from (the Qt build's XPM), and the version resource against the values
// of res/Version.h; the About box's "#128" shows the icon.
#include "platform/files/windows/WideNames.h"
#include "platform/window/win32/Dialog.h"
#include "platform/window/win32/Static.h"
#include "res/DialogTemplates.h"
#include "res/Strings.h"
#include "res/Version.h"
#include "res/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "res/icons/explorer.xpm"
#include "res/icons/tolvane-16.xpm"
#include "res/icons/tolvane-32.xpm"

namespace {

// A pixel as 0x00RRGGBB, or kClear where the drawing is transparent.
constexpr std::uint32_t kClear = 0xFF000000;

struct Drawing {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // top row first
};

Drawing ReadXpm(const char* const* xpm) {
    Drawing d;
    int colors = 0;
    int perPixel = 0;
    std::sscanf(xpm[0], "%d %d %d %d", &d.width, &d.height, &colors, &perPixel);
    std::map<std::string, std::uint32_t> table;
    for (int i = 1; i <= colors; ++i) {
        const std::string line = xpm[i];
        const std::string value = line.substr(line.rfind(' ') + 1);
        table[line.substr(0, static_cast<size_t>(perPixel))] =
            value == "None" ? kClear
                            : static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
    }
    for (int y = 0; y < d.height; ++y) {
        const std::string row = xpm[1 + colors + y];
        for (int x = 0; x < d.width; ++x) {
            d.pixels.push_back(table.at(
                row.substr(static_cast<size_t>(x * perPixel), static_cast<size_t>(perPixel))));
        }
    }
    return d;
}

// The bitmap's pixels as 0x00RRGGBB, top row first.
Drawing ReadBitmap(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    Drawing d;
    d.width = info.bmWidth;
    d.height = info.bmHeight;
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = d.width;
    request.bmiHeader.biHeight = -d.height;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    d.pixels.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(d.height), d.pixels.data(), &request,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (std::uint32_t& p : d.pixels) {
        p &= 0x00FFFFFF;
    }
    return d;
}

// The icon as the drawing it shows: its colours where its mask lets them through.
Drawing ReadIcon(HICON icon) {
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(icon, &info));
    Drawing colors = ReadBitmap(info.hbmColor);
    const Drawing mask = ReadBitmap(info.hbmMask);
    for (size_t i = 0; i < colors.pixels.size() && i < mask.pixels.size(); ++i) {
        if (mask.pixels[i] != 0) {
            colors.pixels[i] = kClear;
        }
    }
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return colors;
}

void ExpectSameDrawing(const Drawing& got, const Drawing& want, const char* what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    int differences = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i) {
        if (got.pixels[i] != want.pixels[i] && ++differences <= 5) {
            ADD_FAILURE() << what << ": pixel (" << i % static_cast<size_t>(want.width) << ", "
                          << i / static_cast<size_t>(want.width) << ") is " << std::hex
                          << got.pixels[i] << ", the drawing has " << want.pixels[i];
        }
    }
    EXPECT_EQ(differences, 0) << what;
}

TEST(Win32Resources, IconAtBothSizesIsTheDrawing) {
    HINSTANCE program = GetModuleHandleW(nullptr);
    HICON large = LoadIconW(program, MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(large, nullptr);
    ExpectSameDrawing(ReadIcon(large), ReadXpm(tolvane_32_xpm), "icon, 32 pixels");
    auto small = static_cast<HICON>(
        LoadImageW(program, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    ExpectSameDrawing(ReadIcon(small), ReadXpm(tolvane_16_xpm), "icon, 16 pixels");
    DestroyIcon(small);
}

TEST(Win32Resources, BrowseBitmapIsTheDrawing) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), L"EXPLORER");
    ASSERT_NE(bitmap, nullptr);
    ExpectSameDrawing(ReadBitmap(bitmap), ReadXpm(explorer_xpm), "EXPLORER");
    DeleteObject(bitmap);
}

// The string table, as LoadStringW reads it, is res/Strings.h's.
TEST(Win32Resources, StringTable) {
    struct Entry {
        UINT id;
        const char* text;
    };
    for (const Entry& e :
         {Entry{IDS_ABOUTBOX, TOLVANE_TEXT_ABOUTBOX}, Entry{IDS_PREVIEW, TOLVANE_TEXT_PREVIEW}}) {
        const wchar_t* text = nullptr;
        // Length 0 asks for the resource's own text, which is not terminated.
        const int length =
            LoadStringW(GetModuleHandleW(nullptr), e.id, reinterpret_cast<LPWSTR>(&text), 0);
        ASSERT_GT(length, 0) << e.id;
        EXPECT_EQ(tolvane::WideToWtf8(std::wstring_view(text, static_cast<size_t>(length))), e.text)
            << e.id;
    }
}

std::vector<BYTE> OwnVersionResource() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<BYTE> data(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, data.data())) {
        data.clear();
    }
    return data;
}

TEST(Win32Resources, VersionNumbers) {
    std::vector<BYTE> data = OwnVersionResource();
    ASSERT_FALSE(data.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(kFileVersion.minor, kFileVersion.major));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(kFileVersion.build, kFileVersion.patch));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(kProductVersion.minor, kProductVersion.major));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(kProductVersion.build, kProductVersion.patch));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &length));
    ASSERT_EQ(length, 2 * sizeof(Translation));
    EXPECT_EQ(translations[0].language, 0x0000);
    EXPECT_EQ(translations[0].codePage, 1200);
    EXPECT_EQ(translations[1].language, 0x0409);
    EXPECT_EQ(translations[1].codePage, 1200);
}

// Every string of both tables, as res/Version.h gives it; the comment in the neutral table alone.
TEST(Win32Resources, VersionStringsOfBothTables) {
    std::vector<BYTE> data = OwnVersionResource();
    ASSERT_FALSE(data.empty());
    for (const wchar_t* table : {L"000004b0", L"040904b0"}) {
        const bool neutral = std::wcscmp(table, L"000004b0") == 0;
        for (const VersionString& s : kVersionStrings) {
            const std::wstring query =
                std::wstring(L"\\StringFileInfo\\") + table + L"\\" + *tolvane::Wtf8ToWide(s.name);
            wchar_t* value = nullptr;
            UINT length = 0;
            const bool found = VerQueryValueW(data.data(), query.c_str(),
                                              reinterpret_cast<void**>(&value), &length) &&
                               length > 0;
            if (s.neutralOnly && !neutral) {
                EXPECT_FALSE(found) << s.name << " is in the US English table";
                continue;
            }
            ASSERT_TRUE(found) << s.name;
            const std::string got = tolvane::WideToWtf8(value);
            if (std::strcmp(s.name, "BuildDate") == 0) {
                // The resource compiler's own day, in __DATE__'s form: "Jan  4 2027".
                EXPECT_EQ(got.size(), std::strlen(__DATE__)) << got;
                EXPECT_NE(
                    std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(got.substr(0, 3)),
                    std::string::npos)
                    << got;
                continue;
            }
            EXPECT_EQ(got, s.value) << s.name << " in " << (neutral ? "neutral" : "US English");
        }
    }
}

TEST(Win32Resources, AboutBoxShowsTheIcon) {
    tolvane::SetDialogTemplateLookup(tolvane::FindDialogTemplate);
    class About : public CDialog {
    public:
        About() : CDialog(IDD_ABOUTBOX) {}
        HICON m_hShown = nullptr;
        BOOL OnInitDialog() override {
            CDialog::OnInitDialog();
            if (auto* picture = dynamic_cast<CStatic*>(GetDlgItem(IDC_STATIC))) {
                m_hShown = picture->GetIcon();
            }
            EndDialog(IDOK);
            return TRUE;
        }
    };
    About about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_NE(about.m_hShown, nullptr);
    tolvane::SetDialogTemplateLookup(nullptr);
}

} // namespace
