// A dialog template of the application's tables in the system's own form, made in memory: an
// extended template (DLGTEMPLATEEX) and one DLGITEMTEMPLATEEX per control, each control on a
// DWORD boundary, every text UTF-16, the predefined classes by their ordinals. What
// DialogBoxIndirectParamW and CreateDialogIndirectParamW make a dialog of, so that the dialog's
// window and its controls are the system's own, with the keyboard and the accessibility the
// system gives them.
#pragma once

#include "platform/Expected.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvane {

struct DialogTemplate;

class MemoryTemplate {
public:
    // The template, for the calls that take a DLGTEMPLATE: they tell the extended form by its
    // signature. Valid while this object lives.
    const void* Data() const { return m_units.data(); }
    std::size_t SizeInBytes() const { return m_units.size() * sizeof(std::uint16_t); }

private:
    friend class MemoryTemplateWriter;
    // A template is a run of 16-bit units; the allocation starts it on the DWORD boundary the
    // system requires of the header and of each control.
    std::vector<std::uint16_t> m_units;
};

// The system's template for t. A text of the tables that does not convert to UTF-16 (bytes that
// are not UTF-8, read as WideNames.h reads names) is illegal_byte_sequence, naming the template
// and the control, as is an image static whose "#number" is no number; more controls than a
// template can count is invalid_argument.
Expected<MemoryTemplate> BuildMemoryTemplate(const DialogTemplate& t);

} // namespace tolvane
