// The live preview: a window beside the form with the rows of the plan the run would make of the
// form as it stands (current name, new name, note), or the one line the run would refuse it
// with. It follows every change the dialog reads into its fields, a few milliseconds after the
// last of a burst, and works the names out away from the form, so that typing never waits. The
// folder is read when the preview opens, when the folder field names another, after a run or
// an undo, and on F5.
#pragma once

#include "engine/PreviewPlan.h"
#include "ui/PlanDialog.h"

#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <memory>

class CRenameDlg;
class QLabel;
class QTableView;

namespace tolvane {

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(CRenameDlg& dlg, QWidget* pForm);
    ~PreviewWindow() override;

    // A change of the form: the preview follows once the changes stop coming.
    void followForm();
    // The folder's names may be others now: it is read afresh, then the preview follows.
    void relist();

    QTableView* view() const { return m_pView; }
    PlanModel* model() const { return m_pModel; }
    // The narrowest the window may be beside the form and still show every column.
    int narrowestWidth() const;
    // The run's words shown in place of the rows (hidden with rows).
    QLabel* refusalLine() const { return m_pRefusal; }
    // The line above the rows about what they may not show; hidden when there is none.
    QLabel* noteLine() const { return m_pNote; }
    // How often the names were worked out, and how often the folder was read: for the tests
    // of the coalescing and of F5.
    int recomputations() const { return m_nRecomputations; }
    int listings() const { return m_nListings; }
    // Nothing waits to be worked out, and what is shown is of the last change.
    bool isCurrent() const { return !m_timer.isActive() && !m_bWorking; }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void startWork();
    void takeResult(std::shared_ptr<const HeldFolder> held, std::shared_ptr<PreviewResult> result);
    void showResult(std::shared_ptr<PreviewResult> result);

    CRenameDlg& m_dlg;
    QTimer m_timer;
    QThreadPool m_worker;
    std::shared_ptr<const HeldFolder> m_held; // null: to be read with the next update
    std::shared_ptr<PreviewResult> m_shown;   // the rows the model shows
    bool m_bRelist = false; // the folder is to be read afresh with the next update
    bool m_bWorking = false;
    bool m_bStale = false; // a change came while the names were being worked out
    int m_nRecomputations = 0;
    int m_nListings = 0;
    QLabel* m_pRefusal;
    QLabel* m_pNote;
    PlanModel* m_pModel;
    QTableView* m_pView;
};

// The preview of the form, or null while none is open.
PreviewWindow* FindPreview(const CRenameDlg& dlg);
// Opens the preview beside the form, or brings the open one forward.
PreviewWindow* OpenPreview(CRenameDlg& dlg);
// What the form tells an open preview: a change, or that the folder's names may have changed.
void FollowPreview(const CRenameDlg& dlg);
void RelistPreview(const CRenameDlg& dlg);
// F2 on the form opens the preview, as its window menu entry does.
void AddPreviewKey(CRenameDlg& dlg);

} // namespace tolvane
