#include "platform/window/win32/MemoryTemplate.h"

#include "platform/files/windows/WideNames.h"
#include "platform/window/DialogTemplate.h"
#include "platform/window/win32/ControlClasses.h"

#include <windows.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace tolvane {

// The new operator aligns every allocation for any scalar type, so a template's first unit sits
// on the DWORD boundary Windows requires; the writer keeps each control on one from there.
static_assert(alignof(std::max_align_t) >= alignof(DWORD));

namespace {

// What a resource compiler writes for a FONT line that names only the size and the typeface:
// any weight (FW_DONTCARE), upright, the default character set.
constexpr WORD kFontWeight = FW_DONTCARE;
constexpr BYTE kFontItalic = FALSE;
constexpr BYTE kFontCharset = DEFAULT_CHARSET;

// An sz_Or_Ord that is an ordinal starts with this unit; one that is empty is the zero alone.
constexpr std::uint16_t kOrdinalMark = 0xFFFF;

// An icon static names its icon as "#number", which a template holds as the icon's ordinal, as a
// resource compiler writes it; the static loads the icon from the module of the dialog.
bool NamesImage(const DialogItem& item) {
    const DWORD type = item.style & SS_TYPEMASK;
    return PredefinedClassOrdinal(item.className) == PredefinedClassOrdinal("STATIC") &&
           (type == SS_ICON || type == SS_BITMAP) && item.text && item.text[0] == '#';
}

int ImageOrdinal(const char* text) {
    int value = 0;
    for (const char* p = text + 1; *p; ++p) {
        if (*p < '0' || *p > '9' || value > 0xFFFF) {
            return -1;
        }
        value = value * 10 + (*p - '0');
    }
    return text[1] && value <= 0xFFFF ? value : -1;
}

Error TextError(const DialogTemplate& t, const DialogItem* item, std::string_view what) {
    std::string words = "dialog template " + std::to_string(t.id);
    if (item) {
        words += ", control " + std::to_string(item->id) + " (" + item->className + ")";
    }
    words += ": ";
    words += what;
    return Error(std::make_error_code(std::errc::illegal_byte_sequence), std::move(words));
}

} // namespace

// Writes the template's units in order; the one place that knows the layout of DLGTEMPLATEEX and
// DLGITEMTEMPLATEEX.
class MemoryTemplateWriter {
public:
    explicit MemoryTemplateWriter(const DialogTemplate& t) : m_t(t) {}

    Expected<MemoryTemplate> Write() {
        if (m_t.itemCount < 0 || m_t.itemCount > std::numeric_limits<WORD>::max()) {
            return Error(std::make_error_code(std::errc::invalid_argument),
                         "dialog template " + std::to_string(m_t.id) + ": " +
                             std::to_string(m_t.itemCount) + " controls");
        }
        if (Error e = Frame()) {
            return e;
        }
        for (int i = 0; i < m_t.itemCount; ++i) {
            if (Error e = Item(m_t.items[i])) {
                return e;
            }
        }
        return std::move(m_out);
    }

private:
    Error Frame() {
        Word(1);            // dlgVer
        Word(kOrdinalMark); // signature: the extended form
        Dword(0);           // helpID
        Dword(m_t.exStyle);
        Dword(m_t.style);
        Word(static_cast<WORD>(m_t.itemCount));
        Place(m_t.x, m_t.y, m_t.cx, m_t.cy);
        Word(0); // no menu
        Word(0); // the system's dialog class
        if (Error e = Text(m_t.caption, nullptr)) {
            return e;
        }
        if (m_t.style & (DS_SETFONT | DS_SHELLFONT)) {
            Word(static_cast<WORD>(m_t.pointSize));
            Word(kFontWeight);
            Word(static_cast<WORD>(kFontItalic | (kFontCharset << 8))); // two bytes, in order
            if (Error e = Text(m_t.typeface, nullptr)) {
                return e;
            }
        }
        return {};
    }

    Error Item(const DialogItem& item) {
        AlignToDword();
        Dword(0); // helpID
        Dword(item.exStyle);
        Dword(item.style);
        Place(item.x, item.y, item.cx, item.cy);
        Dword(static_cast<DWORD>(item.id)); // IDC_STATIC (-1) as the template's 0xFFFFFFFF
        if (std::uint16_t ordinal = PredefinedClassOrdinal(item.className)) {
            Ordinal(ordinal);
        } else if (Error e = Text(item.className, &item)) {
            return e;
        }
        if (NamesImage(item)) {
            const int ordinal = ImageOrdinal(item.text);
            if (ordinal < 0) {
                return TextError(m_t, &item,
                                 "\"" + std::string(item.text) + "\" names no image by its number");
            }
            Ordinal(static_cast<std::uint16_t>(ordinal));
        } else if (Error e = Text(item.text, &item)) {
            return e;
        }
        Word(0); // no creation data
        return {};
    }

    void Word(std::uint16_t unit) { m_out.m_units.push_back(unit); }
    void Dword(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF)); // little-endian, as Windows reads it
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    void Place(short x, short y, short cx, short cy) {
        for (short v : {x, y, cx, cy}) {
            Word(static_cast<std::uint16_t>(v));
        }
    }
    void Ordinal(std::uint16_t ordinal) {
        Word(kOrdinalMark);
        Word(ordinal);
    }
    // A text as UTF-16 ending in a zero unit; no text is the empty one.
    Error Text(const char* utf8, const DialogItem* item) {
        Expected<std::wstring> wide = Wtf8ToWide(utf8 ? utf8 : "");
        if (!wide) {
            return TextError(m_t, item, "a text that is not UTF-8");
        }
        for (wchar_t unit : *wide) {
            Word(static_cast<std::uint16_t>(unit));
        }
        Word(0);
        return {};
    }
    void AlignToDword() {
        if (m_out.m_units.size() % 2 != 0) {
            Word(0);
        }
    }

    const DialogTemplate& m_t;
    MemoryTemplate m_out;
};

Expected<MemoryTemplate> BuildMemoryTemplate(const DialogTemplate& t) {
    return MemoryTemplateWriter(t).Write();
}

} // namespace tolvane
