// How a dialog makes a control from its template item: the dialog looks up the item's class
// name in a table of makers, one for each control class, and each maker lives with its class.
// The dialog places, enables and shows what a maker hands back; it knows no control's insides.
#pragma once

#include "platform/window/Resources.h"
#include "platform/window/Wnd.h"

#include <functional>
#include <memory>

class QStyle;

namespace tolvane {

struct ControlBuild {
    const DialogItem& item;
    QWidget* parent;
    // The look of check boxes and radio buttons.
    QStyle* controlStyle;
    // Tells the dialog of a notification of this control.
    std::function<void(UINT nCode)> notify;
    // Clears the other radio buttons of this control's group.
    std::function<void()> checkExclusive;
    // Moves the focus to the next (1) or previous (-1) control of this control's group, as the
    // arrow keys do, and clicks it when it is an automatic radio button.
    std::function<void(int nStep)> moveInGroup;
};

struct MadeControl {
    QWidget* widget;
    std::unique_ptr<CWnd> wrapper; // the object GetDlgItem hands out
};

using ControlMaker = MadeControl (*)(const ControlBuild& build);

// The control of the item's class, made by that class's maker. A class no maker knows gives an
// empty window, with a warning: the templates are ours, so it is a fault of the program.
MadeControl MakeControl(const ControlBuild& build);

// The focus a control takes: by tab when its template gives it a tab stop, else by click.
void SetTabStopFocus(QWidget* widget, const DialogItem& item);

MadeControl MakeButtonControl(const ControlBuild& build);
MadeControl MakeEditControl(const ControlBuild& build);
MadeControl MakeStaticControl(const ControlBuild& build);
MadeControl MakeComboBoxControl(const ControlBuild& build);
MadeControl MakeProgressControl(const ControlBuild& build);

} // namespace tolvane
