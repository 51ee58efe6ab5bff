#include "ui/PreviewWindow.h"

#include "platform/MessageBox.h"
#include "platform/shell/HelpPlacement.h"
#include "ui/RenameDlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace tolvane {

namespace {

// Long enough for the keys of a burst of typing to come in, short enough not to be seen.
constexpr int kCoalesceMs = 5;

constexpr const char* kTitle = "Preview";
constexpr const char* kIntro =
    "The names the files would get if you pressed Rename now, following the options as you "
    "change them. F5 reads the folder again.";

// The file of the first selected row, where there is one.
bool SelectedFile(const QTableView* pView, const PlanModel* pModel, CString& strFrom) {
    const QModelIndexList rows = pView->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return false;
    }
    strFrom = pModel->rowAt(rows.first().row()).strFrom;
    return true;
}

void SelectFile(QTableView* pView, const PlanModel* pModel, const CString& strFrom) {
    QItemSelectionModel* pSelection = pView->selectionModel();
    pSelection->clearSelection();
    const int nRow = pModel->viewRowOf(strFrom);
    if (nRow >= 0) {
        pSelection->setCurrentIndex(pModel->index(nRow, PlanModel::CurrentName),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    }
}

} // namespace

PreviewWindow::PreviewWindow(CRenameDlg& dlg, QWidget* pForm)
    : QWidget(pForm, Qt::Window), m_dlg(dlg), m_shown(std::make_shared<PreviewResult>()),
      m_pRefusal(new QLabel(this)), m_pNote(new QLabel(this)),
      m_pModel(new PlanModel(m_shown->plan, this)), m_pView(new QTableView(this)) {
    setWindowTitle(QString::fromUtf8(kTitle) + QStringLiteral(" - ") + AfxGetAppName().ToQString());
    // The form keeps the keys: the preview shows beside it without taking them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // One at a time: a change that comes meanwhile is worked out after it, from the form as it
    // then stands, and what was worked out before it is never shown.
    m_worker.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kCoalesceMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_bWorking) {
            m_bStale = true;
        } else {
            startWork();
        }
    });

    auto* pIntro = new QLabel(QString::fromUtf8(kIntro), this);
    pIntro->setTextFormat(Qt::PlainText);
    pIntro->setWordWrap(true);
    m_pRefusal->setTextFormat(Qt::PlainText);
    m_pRefusal->setWordWrap(true);
    m_pRefusal->hide();
    m_pNote->setTextFormat(Qt::PlainText);
    m_pNote->setWordWrap(true);
    m_pNote->hide();
    SetUpPlanView(m_pView, m_pModel);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pIntro);
    pLayout->addWidget(m_pRefusal);
    pLayout->addWidget(m_pNote);
    pLayout->addWidget(m_pView, 1);
    // Where no rows show, the run's words stand under the introduction, not at the bottom.
    pLayout->addStretch(0);
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 30);
    relist();
}

int PreviewWindow::narrowestWidth() const {
    const QMargins margins = layout()->contentsMargins();
    return PlanViewNarrowest(m_pView) + margins.left() + margins.right();
}

PreviewWindow::~PreviewWindow() {
    // The worker's result is posted to this window: it must be done before the window goes.
    m_worker.waitForDone();
}

void PreviewWindow::followForm() {
    m_timer.start();
}

void PreviewWindow::relist() {
    m_bRelist = true;
    followForm();
}

void PreviewWindow::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->key() == Qt::Key_F5 && pEvent->modifiers() == Qt::NoModifier) {
        pEvent->accept();
        relist();
        return;
    }
    // As a window beside others: Esc puts it away, as it does the help.
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        pEvent->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void PreviewWindow::startWork() {
    PreparedRun request = PrepareRun(m_dlg.GetFormFields());
    std::shared_ptr<const HeldFolder> held;
    if (!m_bRelist && m_held && m_held->strFolder == request.strFolder) {
        held = m_held;
    } else {
        ++m_nListings;
    }
    m_bRelist = false;
    m_bWorking = true;
    m_bStale = false;
    ++m_nRecomputations;
    // The work has its own copy of the form and shares the held listing, which nobody changes:
    // a new listing is a new object.
    m_worker.start([this, request = std::move(request), held]() mutable {
        if (!held) {
            held = HoldFolder(request.strFolder);
        }
        auto result = std::make_shared<PreviewResult>(WorkOutPreview(*held, request));
        QMetaObject::invokeMethod(
            this, [this, held, result] { takeResult(held, result); }, Qt::QueuedConnection);
    });
}

void PreviewWindow::takeResult(std::shared_ptr<const HeldFolder> held,
                               std::shared_ptr<PreviewResult> result) {
    m_bWorking = false;
    m_held = std::move(held);
    if (m_bStale) {
        startWork(); // the form has changed since: this result is of no use
        return;
    }
    showResult(std::move(result));
}

void PreviewWindow::showResult(std::shared_ptr<PreviewResult> result) {
    const bool bRefused = !result->strRefusal.IsEmpty();
    m_pRefusal->setText(result->strRefusal.ToQString());
    m_pRefusal->setVisible(bRefused);
    m_pView->setVisible(!bRefused);
    m_pNote->setText(result->strNote.ToQString());
    m_pNote->setVisible(!bRefused && !result->strNote.IsEmpty());
    if (bRefused) {
        return; // the rows stay as they were, hidden, with the place the user scrolled to
    }
    CString strSelected;
    const bool bSelected = SelectedFile(m_pView, m_pModel, strSelected);
    // The rows shown until now stay alive until the model has let go of them.
    std::shared_ptr<PreviewResult> before = std::exchange(m_shown, std::move(result));
    m_pModel->setPlan(m_shown->plan);
    if (bSelected) {
        SelectFile(m_pView, m_pModel, strSelected);
    }
}

PreviewWindow* FindPreview(const CRenameDlg& dlg) {
    QWidget* pForm = dlg.GetSafeHwnd();
    return pForm ? pForm->findChild<PreviewWindow*>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

PreviewWindow* OpenPreview(CRenameDlg& dlg) {
    PreviewWindow* pPreview = FindPreview(dlg);
    if (!pPreview) {
        QWidget* pForm = dlg.GetSafeHwnd();
        if (!pForm) {
            return nullptr;
        }
        pPreview = new PreviewWindow(dlg, pForm);
        // Beside the form, which is moved aside where the screen has no room for both: the
        // preview is there to be read while the form is filled in.
        PlaceBeside(pPreview, pForm, pPreview->narrowestWidth(), AnchorMove::AsideForRoom);
    }
    // The preview is there to be looked at while typing: the form keeps the keys.
    QWidget* pActive = QApplication::activeWindow();
    pPreview->show();
    pPreview->raise();
    if (pActive && pActive != pPreview) {
        pActive->activateWindow();
    }
    return pPreview;
}

void FollowPreview(const CRenameDlg& dlg) {
    if (PreviewWindow* pPreview = FindPreview(dlg)) {
        pPreview->followForm();
    }
}

void RelistPreview(const CRenameDlg& dlg) {
    if (PreviewWindow* pPreview = FindPreview(dlg)) {
        pPreview->relist();
    }
}

void AddPreviewKey(CRenameDlg& dlg) {
    QWidget* pForm = dlg.GetSafeHwnd();
    if (!pForm) {
        return;
    }
    auto* pKey = new QShortcut(QKeySequence(Qt::Key_F2), pForm);
    pKey->setContext(Qt::WindowShortcut);
    QObject::connect(pKey, &QShortcut::activated, pForm,
                     [&dlg] { dlg.SendMessage(WM_SYSCOMMAND, IDM_PREVIEW, 0); });
}

} // namespace tolvane
