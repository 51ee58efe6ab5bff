#include "platform/window/Accessibility.h"

#include "platform/window/DevicePixels.h"
#include "platform/window/ItemViewAccessible.h"
#include "platform/window/Wnd.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QProgressBar>
#include <QSizeGrip>

namespace tolvane {

namespace {

// A caption as it is read: without the marks of its access key ("&&" is an ampersand).
QString WithoutMnemonic(const QString& text) {
    QString spoken;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                spoken += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        spoken += text.at(i);
    }
    return spoken;
}

// A widget whose account is ours, placed in the screen's pixels (DevicePixels.h).
class OwnWidgetAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QRect rect() const override { return ToDevicePixels(widget(), QAccessibleWidget::rect()); }
};

// The toolkit calls a checkable button that is not exclusive in its own sense a check box. The
// dialog's radio buttons keep the group of their template (the dialog clears the others) and
// are radio buttons to the user, so they say so; their action is the click that the keyboard
// and the mouse give them, never a bare toggle, so that the dialog hears of it and an automatic
// button is never unchecked by it.
class RadioButtonAccessible : public OwnWidgetAccessible {
public:
    explicit RadioButtonAccessible(QAbstractButton* button)
        : OwnWidgetAccessible(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        const QString caption = button()->text();
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? WithoutMnemonic(caption)
                                                        : widget()->accessibleName();
        case QAccessible::Accelerator:
            return QKeySequence::mnemonic(caption).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            if (widget()->isEnabled()) {
                button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Where a progress bar keeps the words of its value.
constexpr const char* kWordsProperty = "tolvaneProgressWords";

// A progress bar, with its position as its value and the words the run gives it as the value's
// text, so that a screen reader says how far the run has come and how long it has left.
class ProgressBarAccessible : public OwnWidgetAccessible, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(QProgressBar* bar)
        : OwnWidgetAccessible(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return OwnWidgetAccessible::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return bar()->property(kWordsProperty).toString();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->value(); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& /*value*/) override {}

private:
    QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }
};

// The application, with the menus that are open among its windows: a menu pops up as a window
// of its own, which the toolkit gives the application as its parent but leaves out of the
// application's children, so that a screen reader walking the windows would never find the
// window menu, nor an edit field's menu.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(openMenus().size());
    }

    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) {
            return QAccessibleApplication::child(index);
        }
        const QList<QMenu*> menus = openMenus();
        return index - windows < menus.size()
                   ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child) {
            return index;
        }
        const qsizetype menu = openMenus().indexOf(qobject_cast<QMenu*>(child->object()));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(menu);
    }

private:
    // The open menus whose parent is the application: a submenu has the menu it opens from.
    QList<QMenu*> openMenus() const {
        QList<QMenu*> menus;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu || !menu->isVisible()) {
                continue;
            }
            const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
            if (iface && iface->parent() == this) {
                menus.push_back(menu);
            }
        }
        return menus;
    }
};

// The simple combo box is a combo box, as on the original platform, and not a filler: its edit
// field takes the focus for it, so the box itself is not one more stop for a screen reader.
class ComboBoxAccessible : public OwnWidgetAccessible {
public:
    explicit ComboBoxAccessible(QWidget* widget)
        : OwnWidgetAccessible(widget, QAccessible::ComboBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        s.focused = false;
        return s;
    }
};

QAccessibleInterface* MakeComboBoxAccessible(QWidget* widget) {
    return new ComboBoxAccessible(widget);
}

// A window that is a plain widget (the help viewer's) would be a filler.
QAccessibleInterface* MakeWindowAccessible(QWidget* widget) {
    return widget->isWindow() ? new OwnWidgetAccessible(widget, QAccessible::Window) : nullptr;
}

// A dialog is the toolkit's dialog, placed in the screen's pixels like the controls in it whose
// accounts are ours, so that a tool that places them in their window finds them there.
QAccessibleInterface* MakeDialogAccessible(QWidget* widget) {
    return new OwnWidgetAccessible(widget, QAccessible::Dialog);
}

QAccessibleInterface* MakeRadioButtonAccessible(QWidget* widget) {
    return new RadioButtonAccessible(static_cast<QAbstractButton*>(widget));
}

QAccessibleInterface* MakeProgressBarAccessible(QWidget* widget) {
    return new ProgressBarAccessible(static_cast<QProgressBar*>(widget));
}

// The widget classes whose account is ours, by the class name the toolkit asks with.
const struct {
    const char* className;
    QAccessibleInterface* (*make)(QWidget* widget);
} kAccounts[] = {
    {"tolvane::RadioButtonWidget", MakeRadioButtonAccessible},
    {"tolvane::ComboBoxWidget", MakeComboBoxAccessible},
    {"QProgressBar", MakeProgressBarAccessible},
    {"QTreeView", MakeTreeViewAccessible},
    {"QTableView", MakeTableViewAccessible},
    {"QDialog", MakeDialogAccessible},
    {"QWidget", MakeWindowAccessible},
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    if (object && object == QCoreApplication::instance() &&
        className == QLatin1String("QApplication")) {
        return new ApplicationAccessible;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    for (const auto& account : kAccounts) {
        if (className == QLatin1String(account.className)) {
            return account.make(widget);
        }
    }
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    (void)installed;
}

void NameDialogParts(QWidget* pWindow, QWidget* pButtonRow) {
    if (pButtonRow) {
        pButtonRow->setAccessibleName(QCoreApplication::translate("Window", "Buttons"));
    }
    for (auto* pGrip : pWindow->findChildren<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly)) {
        pGrip->setAccessibleName(QCoreApplication::translate("Window", "Resize"));
    }
}

void SetProgressWords(CWnd& bar, const CString& strWords) {
    auto* pBar = qobject_cast<QProgressBar*>(bar.GetSafeHwnd());
    if (!pBar) {
        return;
    }
    const QString words = strWords.ToQString();
    if (pBar->property(kWordsProperty).toString() == words) {
        return;
    }
    pBar->setProperty(kWordsProperty, words);
    // The words are part of the value: a screen reader that follows the bar reads them anew.
    QAccessibleValueChangeEvent event(pBar, pBar->value());
    QAccessible::updateAccessibility(&event);
}

} // namespace tolvane
