// Message boxes. Every notice of the program goes through AfxMessageBox.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

#include <functional>
#include <vector>

class QWidget;

// Shows text in a modal box titled with the application's name (the executable's file name
// without its extension). type is MB_OK, MB_OKCANCEL or MB_YESNO; the result is IDOK,
// IDCANCEL, IDYES or IDNO.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// While a handler is set, every message box is answered by it and no window is shown.
// An empty function restores real boxes.
void SetMessageBoxHandler(std::function<int(const CString& text, unsigned type)> handler);

// The title every message box carries.
CString AfxGetAppName();

namespace tolvane {

// More that a box can show when the user asks for it, through a button of its own beside the
// box's answers: the confirmation of a run offers the list of every file it will rename. The
// box's text and answers stay as they are; nothing is worked out until the button is pressed.
struct MessageBoxDetails {
    CString strButton;                  // the button's text, as the box shows it
    std::function<void(QWidget*)> show; // opens the details over the box, and returns when
                                        // they are closed
    // What the details list, row by row and cell by cell, as the window shows it: for a box
    // handler that looks at the details as a user would.
    std::function<std::vector<std::vector<CString>>()> table;
};

// Every box shown while the object lives offers the details.
class ScopedMessageBoxDetails {
public:
    explicit ScopedMessageBoxDetails(const MessageBoxDetails* pDetails);
    ~ScopedMessageBoxDetails();
    ScopedMessageBoxDetails(const ScopedMessageBoxDetails&) = delete;
    ScopedMessageBoxDetails& operator=(const ScopedMessageBoxDetails&) = delete;

private:
    const MessageBoxDetails* m_pPrevious;
};

// The details the box now shown offers, or null: a message box handler may open or read them.
const MessageBoxDetails* OfferedMessageBoxDetails();

// What shows a box on the screen for AfxMessageBox when no handler answers, with its text and
// type, answering as AfxMessageBox does. The window layer draws it and sets it at start-up
// (tolvane::UseWindowBoxes(), platform/window/QtMessageBox.h), so that these seams need nothing
// of the windows above them. An empty function takes it away again: then, with no handler
// either, a box is nobody's to see, and AfxMessageBox writes its text to the standard error and
// answers with its refusal (No, Cancel; OK where OK is all it has), so that nothing goes ahead
// on a question nobody was asked.
using MessageBoxWindow = std::function<int(const CString& text, UINT type)>;
void SetMessageBoxWindow(MessageBoxWindow window);

} // namespace tolvane
