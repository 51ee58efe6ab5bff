// The system's dialog templates made of the program's tables, read back unit by unit as the
// dialog manager reads them (DLGTEMPLATEEX, then one DWORD-aligned DLGITEMTEMPLATEEX per control),
// and the templates the builder refuses.
#include "platform/window/win32/MemoryTemplate.h"
#include "platform/files/windows/WideNames.h"
#include "platform/window/win32/ControlClasses.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <system_error>

namespace {

std::wstring Wide(const char* utf8) {
    tolvane::Expected<std::wstring> wide = tolvane::Wtf8ToWide(utf8 ? utf8 : "");
    return wide ? *wide : L"(not UTF-8)";
}

// Reads a template's 16-bit units in order, knowing where each one is.
class Reader {
public:
    explicit Reader(const tolvane::MemoryTemplate& t)
        : m_units(static_cast<const std::uint16_t*>(t.Data())),
          m_count(t.SizeInBytes() / sizeof(std::uint16_t)) {}

    std::uint16_t Word() { return m_at < m_count ? m_units[m_at++] : (m_overrun = true, 0); }
    std::uint32_t Dword() {
        const std::uint32_t low = Word();
        return low | (std::uint32_t{Word()} << 16);
    }
    short Short() { return static_cast<short>(Word()); }
    // An sz_Or_Ord: L"#n" for an ordinal, else the text.
    std::wstring TextOrOrdinal() {
        if (Peek() == 0xFFFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        std::wstring text;
        for (std::uint16_t unit = Word(); unit != 0 && !m_overrun; unit = Word()) {
            text += static_cast<wchar_t>(unit);
        }
        return text;
    }
    // The padding before a control, which is zero when there is any.
    std::uint16_t SkipToDword() { return m_at % 2 ? Word() : 0; }
    std::size_t ByteOffset() const { return m_at * sizeof(std::uint16_t); }
    bool AtEnd() const { return m_at == m_count && !m_overrun; }
    bool Overrun() const { return m_overrun; }

private:
    std::uint16_t Peek() const { return m_at < m_count ? m_units[m_at] : 0; }

    const std::uint16_t* m_units;
    std::size_t m_count;
    std::size_t m_at = 0;
    bool m_overrun = false;
};

// How a template names a control's class, as the builder should have written it.
std::wstring ClassAsWritten(const char* className) {
    const std::uint16_t ordinal = tolvane::PredefinedClassOrdinal(className);
    return ordinal ? L"#" + std::to_wstring(ordinal) : Wide(className);
}

class MemoryTemplateOf : public testing::TestWithParam<UINT> {};

TEST_P(MemoryTemplateOf, ReadsBackAsTheTable) {
    const tolvane::DialogTemplate* t = tolvane::FindDialogTemplate(GetParam());
    ASSERT_NE(t, nullptr);
    tolvane::Expected<tolvane::MemoryTemplate> built = tolvane::BuildMemoryTemplate(*t);
    ASSERT_TRUE(built) << built.error().Words();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(built->Data()) % alignof(DWORD), 0u);

    Reader r(*built);
    EXPECT_EQ(r.Word(), 1);      // dlgVer
    EXPECT_EQ(r.Word(), 0xFFFF); // signature of the extended form
    EXPECT_EQ(r.Dword(), 0u);    // helpID
    EXPECT_EQ(r.Dword(), t->exStyle);
    EXPECT_EQ(r.Dword(), t->style);
    EXPECT_EQ(r.Word(), t->itemCount);
    EXPECT_EQ(r.Short(), t->x);
    EXPECT_EQ(r.Short(), t->y);
    EXPECT_EQ(r.Short(), t->cx);
    EXPECT_EQ(r.Short(), t->cy);
    EXPECT_EQ(r.TextOrOrdinal(), L""); // no menu
    EXPECT_EQ(r.TextOrOrdinal(), L""); // the system's dialog class
    EXPECT_EQ(r.TextOrOrdinal(), Wide(t->caption));
    ASSERT_TRUE(t->style & DS_SETFONT);
    EXPECT_EQ(r.Word(), t->pointSize);
    EXPECT_EQ(r.Word(), FW_DONTCARE);
    EXPECT_EQ(r.Word(), DEFAULT_CHARSET << 8); // not italic, then the character set
    EXPECT_EQ(r.TextOrOrdinal(), Wide(t->typeface));

    for (int i = 0; i < t->itemCount; ++i) {
        const tolvane::DialogItem& item = t->items[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 1 << ", " << item.id);
        // Each control starts on a DWORD boundary, where the dialog manager reads it.
        EXPECT_EQ(r.SkipToDword(), 0);
        EXPECT_EQ(r.Dword(), 0u); // helpID
        EXPECT_EQ(r.Dword(), item.exStyle);
        EXPECT_EQ(r.Dword(), item.style);
        EXPECT_EQ(r.Short(), item.x);
        EXPECT_EQ(r.Short(), item.y);
        EXPECT_EQ(r.Short(), item.cx);
        EXPECT_EQ(r.Short(), item.cy);
        EXPECT_EQ(static_cast<int>(r.Dword()), item.id);
        EXPECT_EQ(r.TextOrOrdinal(), ClassAsWritten(item.className));
        // The icon static's "#128" is the icon's ordinal, read back here in the same form.
        EXPECT_EQ(r.TextOrOrdinal(), Wide(item.text));
        EXPECT_EQ(r.Word(), 0); // no creation data
    }
    EXPECT_TRUE(r.AtEnd()) << "the template ends at byte " << built->SizeInBytes()
                           << ", the last control at " << r.ByteOffset();
}

INSTANTIATE_TEST_SUITE_P(Templates, MemoryTemplateOf,
                         testing::Values(IDD_RENAME_DIALOG, IDD_ABOUTBOX),
                         [](const testing::TestParamInfo<UINT>& param) {
                             return "Template" + std::to_string(param.param);
                         });

// Only a real icon static's "#number" is an ordinal: the same text elsewhere is a caption.
TEST(MemoryTemplate, ImageNumberOnlyInAnImageStatic) {
    const tolvane::DialogItem items[] = {
        {-1, "STATIC", "#128", 0, 0, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
        {-1, "STATIC", "#128", 0, 0, 20, 20, WS_CHILD | WS_VISIBLE | SS_LEFT, 0},
        {1, "BUTTON", "#3", 0, 0, 20, 20, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0},
    };
    const tolvane::DialogTemplate t{7, WS_POPUP, 0, 0, 0, 50, 50, "", 8, "", items, 3};
    tolvane::Expected<tolvane::MemoryTemplate> built = tolvane::BuildMemoryTemplate(t);
    ASSERT_TRUE(built) << built.error().Words();
    const auto* units = static_cast<const std::uint16_t*>(built->Data());
    const std::size_t count = built->SizeInBytes() / sizeof(std::uint16_t);
    const std::wstring all(units, units + count);
    // The ordinal 0xFFFF 128 once, after the STATIC class's ordinal; the text "#128" once.
    const std::wstring ordinal{wchar_t{0xFFFF}, 0x0082, wchar_t{0xFFFF}, 128};
    EXPECT_NE(all.find(ordinal), std::wstring::npos);
    EXPECT_EQ(all.find(ordinal), all.rfind(ordinal));
    const std::wstring text = std::wstring(L"#128") + L'\0';
    EXPECT_NE(all.find(text), std::wstring::npos);
    EXPECT_EQ(all.find(text), all.rfind(text));
    EXPECT_NE(all.find(std::wstring(L"#3") + L'\0'), std::wstring::npos);
}

struct RefusedCase {
    const char* what;
    const char* caption;
    tolvane::DialogItem item;
    const char* wordsHave;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.what;
}

class MemoryTemplateRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(MemoryTemplateRefuses, WithTheTemplateAndControlNamed) {
    const RefusedCase& c = GetParam();
    const tolvane::DialogTemplate t{7, WS_POPUP | DS_SETFONT, 0,       0, 0, 50, 50, c.caption,
                                    8, "MS Sans Serif",       &c.item, 1};
    tolvane::Expected<tolvane::MemoryTemplate> built = tolvane::BuildMemoryTemplate(t);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().code, std::errc::illegal_byte_sequence);
    EXPECT_NE(built.error().Words().find("dialog template 7"), std::string::npos)
        << built.error().Words();
    EXPECT_NE(built.error().Words().find(c.wordsHave), std::string::npos) << built.error().Words();
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryTemplateRefuses,
    testing::Values(RefusedCase{"a caption that is not UTF-8",
                                "Tolvane \xFF",
                                {1, "BUTTON", "OK", 0, 0, 10, 10, kChild, 0},
                                "not UTF-8"},
                    RefusedCase{"a control's text that is not UTF-8",
                                "Tolvane",
                                {1005, "BUTTON", "Add \xC3", 0, 0, 10, 10, kChild, 0},
                                "control 1005 (BUTTON)"},
                    RefusedCase{"a class name that is not UTF-8",
                                "Tolvane",
                                {1006, "\xE2\x82", "", 0, 0, 10, 10, kChild, 0},
                                "control 1006"},
                    RefusedCase{"an icon named by no number",
                                "Tolvane",
                                {-1, "STATIC", "#12x", 0, 0, 20, 20, kChild | SS_ICON, 0},
                                "\"#12x\" names no image"},
                    RefusedCase{"an icon number beyond an ordinal",
                                "Tolvane",
                                {-1, "STATIC", "#65536", 0, 0, 20, 20, kChild | SS_ICON, 0},
                                "\"#65536\" names no image"},
                    RefusedCase{"an icon named by nothing",
                                "Tolvane",
                                {-1, "STATIC", "#", 0, 0, 20, 20, kChild | SS_ICON, 0},
                                "names no image"}),
    [](const testing::TestParamInfo<RefusedCase>& param) {
        std::string name;
        for (const char* p = param.param.what; *p; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

struct ClassCase {
    const char* name;
    std::uint16_t ordinal;
};

void PrintTo(const ClassCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class PredefinedClass : public testing::TestWithParam<ClassCase> {};

TEST_P(PredefinedClass, OrdinalWhateverTheCase) {
    EXPECT_EQ(tolvane::PredefinedClassOrdinal(GetParam().name), GetParam().ordinal);
}

INSTANTIATE_TEST_SUITE_P(Table, PredefinedClass,
                         testing::Values(ClassCase{"BUTTON", 0x0080}, ClassCase{"Button", 0x0080},
                                         ClassCase{"EDIT", 0x0081}, ClassCase{"static", 0x0082},
                                         ClassCase{"ListBox", 0x0083},
                                         ClassCase{"SCROLLBAR", 0x0084},
                                         ClassCase{"COMBOBOX", 0x0085},
                                         ClassCase{"msctls_progress32", 0}, ClassCase{"BUTTONS", 0},
                                         ClassCase{"", 0}));

} // namespace
