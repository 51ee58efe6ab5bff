#include "platform/window/AccessibleNames.h"

#include "platform/window/Dialog.h"
#include "platform/window/Resources.h"
#include "platform/window/Widgets.h"

#include <QListWidget>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace tolvane {

namespace {

bool IsClass(const DialogItem& item, const char* name) {
    return std::strcmp(item.className, name) == 0;
}

bool NeedsCaption(const DialogItem& item) {
    return IsClass(item, "EDIT") || IsClass(item, "COMBOBOX");
}

// A control whose caption a person reads as the name of what stands beside it: a text label,
// a check box or a radio button. Group boxes frame whole groups and name none of them.
bool IsCaption(const DialogItem& item) {
    if (!item.text || !item.text[0]) {
        return false;
    }
    if (IsClass(item, "STATIC")) {
        return (item.style & SS_TYPEMASK) != SS_ICON;
    }
    if (IsClass(item, "BUTTON")) {
        DWORD type = item.style & BS_TYPEMASK;
        return type == 2 || type == BS_AUTOCHECKBOX || type == 4 || type == BS_AUTORADIOBUTTON ||
               type == 5 || type == 6;
    }
    return false;
}

// The caption beside a control, in the template's dialog units: the nearest caption to its
// left on the line through the middle of its first line of text (an edit field's whole height,
// a list's edit field), else the nearest one just above it. Template order alone will not do:
// the folder's label follows its field, and the extension list's caption is a radio button.
const DialogItem* CaptionBeside(const DialogTemplate& t, const DialogItem& control) {
    constexpr int kLineHeight = 15; // an edit field's height in the templates
    const int middle = control.y + std::min<int>(control.cy, kLineHeight) / 2;
    const DialogItem* left = nullptr;
    const DialogItem* above = nullptr;
    for (int i = 0; i < t.itemCount; ++i) {
        const DialogItem& item = t.items[i];
        if (&item == &control || !IsCaption(item)) {
            continue;
        }
        const int right = item.x + item.cx;
        const int bottom = item.y + item.cy;
        if (right <= control.x + 1 && item.y <= middle && middle <= bottom) {
            if (!left || right > left->x + left->cx) {
                left = &item;
            }
        } else if (bottom <= control.y + 1 && item.x < control.x + control.cx &&
                   control.x < right) {
            if (!above || bottom > above->y + above->cy) {
                above = &item;
            }
        }
    }
    return left ? left : above;
}

// "Add prefix:" is read as "Add prefix": no access-key marks, no colon at the end.
QString SpokenName(const char* pszCaption) {
    QString name = QString::fromUtf8(pszCaption);
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    while (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name.trimmed();
}

// The name of a part of a control: its own where the application gives one, else the
// control's.
QString PartName(const DialogTemplate& t, const DialogItem& item, ControlPart part,
                 const QString& whole) {
    const char* pszName = LookUpAccessibleName(t.id, item.id, part);
    return pszName ? QString::fromUtf8(pszName) : whole;
}

void Name(QWidget* w, const DialogTemplate& t, const DialogItem& item, const QString& name) {
    w->setAccessibleName(name);
    // The list's edit field and its list take the focus in turn: each carries a name.
    if (auto* combo = qobject_cast<ComboBoxWidget*>(w)) {
        combo->edit()->setAccessibleName(PartName(t, item, ControlPart::Edit, name));
        combo->list()->setAccessibleName(PartName(t, item, ControlPart::List, name));
    }
}

} // namespace

void NameControlsForScreenReaders(const CDialog& dlg) {
    const DialogTemplate* t = dlg.GetTemplate();
    if (!t) {
        return;
    }
    for (int i = 0; i < dlg.GetControlCount() && i < t->itemCount; ++i) {
        const DialogItem& item = t->items[i];
        QWidget* w = dlg.GetControlSlot(i).hWnd;
        if (const char* pszName = LookUpAccessibleName(t->id, item.id)) {
            Name(w, *t, item, QString::fromUtf8(pszName));
        } else if (NeedsCaption(item)) {
            if (const DialogItem* caption = CaptionBeside(*t, item)) {
                Name(w, *t, item, SpokenName(caption->text));
            }
        }
    }
}

} // namespace tolvane
