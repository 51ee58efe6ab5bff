// Accessible names for a dialog's controls, so that a screen reader announces the form as a
// person reads it. Buttons, check boxes, labels and group boxes speak their own captions; an
// edit field or a list has none, and takes the caption a person reads beside it; the field and
// the list of a combo box take names of their own where the application gives them.
#pragma once

class CDialog;

namespace tolvane {

// Names the controls of a dialog whose window has just been built from its template.
void NameControlsForScreenReaders(const CDialog& dlg);

} // namespace tolvane
