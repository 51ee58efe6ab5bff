/*
 * Turns a template item into a control by looking up its class name in kControlMakers and calling
 * the maker found there. A name that is not in the table falls back to a plain window, so the
 * dialog's list of controls stays in step with the template's.
 */
#include "platform/window/ControlMaker.h"

#include "platform/window/Log.h"

#include <QWidget>

#include <cstring>

namespace tolvane {

namespace {

// An empty window, so that the dialog still has every control its template lists.
MadeControl MakeUnknownControl(const ControlBuild& build) {
    qCWarning(lcTolvane) << "dialog template: no control class" << build.item.className
                         << "for control" << build.item.id;
    auto* w = new QWidget(build.parent);
    SetTabStopFocus(w, build.item);
    return {w, std::make_unique<CWnd>()};
}

const struct {
    const char* className;
    ControlMaker make;
} kControlMakers[] = {
    {"BUTTON", MakeButtonControl},
    {"EDIT", MakeEditControl},
    {"STATIC", MakeStaticControl},
    {"COMBOBOX", MakeComboBoxControl},
    {"msctls_progress32", MakeProgressControl},
};

ControlMaker ControlMakerFor(const char* className) {
    for (const auto& entry : kControlMakers) {
        // The match is exact, case included: "Button" would not find the maker of "BUTTON".
        if (std::strcmp(entry.className, className) == 0) {
            return entry.make;
        }
    }
    return MakeUnknownControl;
}

} // namespace

MadeControl MakeControl(const ControlBuild& build) {
    return ControlMakerFor(build.item.className)(build);
}

void SetTabStopFocus(QWidget* widget, const DialogItem& item) {
    // Even without a tab stop the policy is not NoFocus, so the arrow keys can still reach the
    // control within its group.
    widget->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace tolvane
