// The names a screen reader announces for the controls whose caption does not say what they
// do: a button that shows a picture, a bar without text, the two parts of the extension list.
// Every other control is named by its own caption or by the label beside it.
#pragma once

#include "platform/Types.h"
#include "platform/window/Resources.h"

namespace tolvane {

// The name of a part of control nControlID of dialog template nTemplateID, or null when it has
// none here.
const char* FindAccessibleName(UINT nTemplateID, int nControlID, ControlPart part);

} // namespace tolvane
