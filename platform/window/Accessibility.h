// What a screen reader is told of the framework's windows where the toolkit's own account of a
// widget would mislead it: a radio button of a dialog is a radio button although its group is
// the dialog's and not the toolkit's, an open menu (the window menu) is among the application's
// windows, a window is a window, not a filler, a progress bar tells in words how far the run
// has come, and a tree or a table tells of its items as ItemViewAccessible.h says. Each of them
// gives its place in the screen's pixels (DevicePixels.h).
#pragma once

class CWnd;
class CString;
class QWidget;

namespace tolvane {

// Installs the accounts once, after the toolkit's application is made and before a screen reader
// asks for the first of them: the program's start and every window of the framework and of the
// shell's viewers call it.
void InstallAccessibleInterfaces();

// The words a screen reader is given as the value of the progress bar, beside its position: the
// count of the run and the time it has left, as the window's title shows them; empty: none.
void SetProgressWords(CWnd& bar, const CString& strWords);

// Names the parts of a window of our own that a screen reader would otherwise meet without a
// name: its row of buttons, and its size grip where it has one.
void NameDialogParts(QWidget* pWindow, QWidget* pButtonRow);

} // namespace tolvane
