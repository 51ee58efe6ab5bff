// The plan beside the run's question on Win32: the system's box has no button of ours to offer
// the details behind, so every file the run will rename, with its new name and a note, is shown
// in a window of its own beside the box while the question is asked, and closed with it.
#pragma once

#include <windows.h>

#include <functional>

namespace tolvane {

struct MessageBoxDetails;

// From now on a question that offers the plan shows it beside itself (the form calls it when it
// starts).
void UsePlanBesideQuestion();

// Asks the question (ask, which shows the box and answers as it does) with the plan of the
// details in a window beside the form (hForm) and the box, where the plan is in use and the
// details offer one; the window is gone when the answer is.
int AskBesidePlan(HWND hForm, const MessageBoxDetails* pDetails, const std::function<int()>& ask);

} // namespace tolvane
