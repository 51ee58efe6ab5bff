#include "platform/window/win32/ControlClasses.h"

#include "platform/window/DialogTemplate.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace tolvane {

namespace {

struct ControlClass {
    const char* name;
    std::uint16_t ordinal;        // 0: named in a template by its name
    std::uint32_t commonControls; // the ICC_ flag that registers it; 0: the system has it
};

// The predefined classes' ordinals are those the dialog manager reads in a template
// (DLGITEMTEMPLATEEX); the common controls are registered class by class.
const ControlClass kControlClasses[] = {
    {"BUTTON", 0x0080, 0},
    {"EDIT", 0x0081, 0},
    {"STATIC", 0x0082, 0},
    {"LISTBOX", 0x0083, 0},
    {"SCROLLBAR", 0x0084, 0},
    {"COMBOBOX", 0x0085, 0},
    {"msctls_progress32", 0, ICC_PROGRESS_CLASS},
};

bool SameClassName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

const ControlClass* FindControlClass(std::string_view name) {
    const auto* found =
        std::find_if(std::begin(kControlClasses), std::end(kControlClasses),
                     [&](const ControlClass& c) { return SameClassName(c.name, name); });
    return found == std::end(kControlClasses) ? nullptr : found;
}

} // namespace

std::uint16_t PredefinedClassOrdinal(std::string_view className) {
    const ControlClass* c = FindControlClass(className);
    return c ? c->ordinal : 0;
}

bool InitControlClasses(const DialogTemplate& t) {
    DWORD wanted = 0;
    for (int i = 0; i < t.itemCount; ++i) {
        if (const ControlClass* c = FindControlClass(t.items[i].className)) {
            wanted |= c->commonControls;
        }
    }
    if (wanted == 0) {
        return true;
    }
    INITCOMMONCONTROLSEX init{sizeof(init), wanted};
    return InitCommonControlsEx(&init) != FALSE;
}

} // namespace tolvane
