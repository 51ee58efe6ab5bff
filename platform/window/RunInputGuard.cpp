#include "platform/window/RunInputGuard.h"

#include "platform/window/Wnd.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <vector>

namespace tolvane {

namespace {

// The guard of the run under way, if any (the bar's turn asks for it).
RunInputGuard* g_pActive = nullptr;

// What the user does to a window: the events that act on it. Hovering, painting and the
// window's own housekeeping are not among them.
constexpr QEvent::Type kInput[] = {
    QEvent::KeyPress,
    QEvent::KeyRelease,
    QEvent::ShortcutOverride,
    QEvent::Shortcut,
    QEvent::InputMethod,
    QEvent::MouseButtonPress,
    QEvent::MouseButtonRelease,
    QEvent::MouseButtonDblClick,
    QEvent::MouseMove,
    QEvent::NonClientAreaMouseButtonPress,
    QEvent::NonClientAreaMouseButtonRelease,
    QEvent::NonClientAreaMouseButtonDblClick,
    QEvent::NonClientAreaMouseMove,
    QEvent::Wheel,
    QEvent::ContextMenu,
    QEvent::DragEnter,
    QEvent::DragMove,
    QEvent::Drop,
    QEvent::TouchBegin,
    QEvent::TouchUpdate,
    QEvent::TouchEnd,
    QEvent::TouchCancel,
    QEvent::TabletPress,
    QEvent::TabletMove,
    QEvent::TabletRelease,
    QEvent::Gesture,
    QEvent::NativeGesture,
};

bool IsInput(QEvent::Type type) {
    return std::find(std::begin(kInput), std::end(kInput), type) != std::end(kInput);
}

// The window an event's receiver belongs to: a widget's own, or that of the nearest widget
// among the owners of a shortcut or an action; null when none is a widget.
QWidget* WindowOf(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (o->isWidgetType()) {
            return static_cast<QWidget*>(o)->window();
        }
    }
    return nullptr;
}

bool IsEscape(const QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

} // namespace

class RunInputGuard::Filter : public QObject {
public:
    explicit Filter(QWidget* dialog) : m_dialog(dialog) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            m_windows.emplace_back(window);
        }
        qApp->installEventFilter(this);
    }
    ~Filter() override { qApp->removeEventFilter(this); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool bStopAsked = false;
    bool bAsking = false;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            return object == m_dialog && Refuse(event, true);
        }
        // The window system hands its input to a window's handle first, which hands it on to
        // the widget it is for: it is judged there, where it is known whose it is.
        if (!IsInput(event->type()) || object->isWindowType()) {
            return false;
        }
        QWidget* window = WindowOf(object);
        // A box the run opened is not among the guarded windows, and takes its input.
        if (window && !IsGuarded(window)) {
            return false;
        }
        if (IsEscape(event)) {
            return Refuse(event, window == m_dialog);
        }
        // A shortcut the window claims is no longer looked for: its key goes to the window, and
        // there it is swallowed.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return Refuse(event, false);
    }

private:
    // Swallows the event, refused, so that a drop or a close is not taken either; bStop: the
    // user asks to stop, unless the question is already up.
    bool Refuse(QEvent* event, bool bStop) {
        event->ignore();
        bStopAsked = bStopAsked || (bStop && !bAsking);
        return true;
    }

    bool IsGuarded(const QWidget* window) const {
        return std::any_of(m_windows.begin(), m_windows.end(),
                           [window](const QPointer<QWidget>& w) { return w == window; });
    }

    QPointer<QWidget> m_dialog;
    std::vector<QPointer<QWidget>> m_windows;
};

RunInputGuard::RunInputGuard(CWnd& dialog)
    : m_pFilter(std::make_unique<Filter>(dialog.GetSafeHwnd() ? dialog.GetSafeHwnd()->window()
                                                              : nullptr)),
      m_pOuter(g_pActive) {
    g_pActive = this;
}

RunInputGuard::~RunInputGuard() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_pActive = m_pOuter;
}

bool RunInputGuard::TakeStopRequest() {
    const bool bAsked = m_pFilter->bStopAsked;
    m_pFilter->bStopAsked = false;
    return bAsked;
}

RunInputGuard::Asking::Asking(RunInputGuard& guard) : m_guard(guard) {
    m_guard.m_pFilter->bAsking = true;
}

RunInputGuard::Asking::~Asking() {
    m_guard.m_pFilter->bAsking = false;
}

void RunInputGuard::OnEachTurn(std::function<void()> onTurn) {
    m_onTurn = std::move(onTurn);
}

bool RunInputGuard::TakeTurn() {
    RunInputGuard* pGuard = g_pActive;
    if (!pGuard) {
        return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (pGuard->m_onTurn) {
        pGuard->m_onTurn();
    }
    return true;
}

} // namespace tolvane
