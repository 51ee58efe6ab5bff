// The window classes a dialog template names, as Windows knows them: the predefined classes,
// which a template names by their ordinal, and the common controls' classes, which exist only
// once InitCommonControlsEx has registered them in the process.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolvane {

struct DialogTemplate;

// The ordinal a template names a predefined class by (0x0080 BUTTON, 0x0081 EDIT, 0x0082 STATIC,
// 0x0083 LISTBOX, 0x0084 SCROLLBAR, 0x0085 COMBOBOX; the name's case does not matter, as for
// Windows), or 0 for a class a template names by its name.
std::uint16_t PredefinedClassOrdinal(std::string_view className);

// Registers the common controls' classes the template's controls are of (msctls_progress32),
// so that a dialog made from it finds them. True when they are there, or none is needed.
bool InitControlClasses(const DialogTemplate& t);

} // namespace tolvane
