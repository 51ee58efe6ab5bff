// The live preview on Win32: a window beside the form with the rows of the plan the run would
// make of the form as it stands (current name, new name, note), or the one line the run would
// refuse it with. It follows every change the dialog reads into its fields, a few milliseconds
// after the last of a burst, and works the names out on a thread of its own, so that typing
// never waits. The folder is read when the preview opens, when the folder field names another,
// after a run or an undo, and on F5; Esc puts the window away. F2 on the form opens it, as the
// window menu's entry does.
#pragma once

#include "engine/PreviewPlan.h"
#include "ui/win32/PlanList.h"

#include <memory>
#include <mutex>
#include <thread>

class CRenameDlg;

namespace tolvane {

class PreviewWindow : public PlanListWindow {
public:
    explicit PreviewWindow(CRenameDlg& dlg);
    ~PreviewWindow() override;

    // Makes the window beside the form and reads the folder; false when the system refused it.
    bool Open();
    // A change of the form: the preview follows once the changes stop coming.
    void FollowForm();
    // The folder's names may be others now: it is read afresh, then the preview follows.
    void Relist();
    // Nothing waits to be worked out, and what is shown is of the last change.
    bool IsCurrent() const { return !m_bTimerSet && !m_bWorking; }
    // How often the names were worked out and the folder read.
    int Recomputations() const { return m_nRecomputations; }
    int Listings() const { return m_nListings; }

protected:
    bool OnKey(UINT nKey) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnGone() override;

private:
    void StartWork();
    void TakeResult();
    void ShowResult(std::shared_ptr<const PreviewResult> result);

    CRenameDlg& m_dlg;
    HWND m_hForm;
    std::thread m_worker;
    std::mutex m_doneMutex; // guards the two below, which the worker sets
    std::shared_ptr<const HeldFolder> m_doneHeld;
    std::shared_ptr<const PreviewResult> m_done;
    std::shared_ptr<const HeldFolder> m_held; // null: to be read with the next update
    std::shared_ptr<const PreviewResult> m_shown;
    bool m_bTimerSet = false;
    bool m_bRelist = false;
    bool m_bWorking = false;
    bool m_bStale = false; // a change came while the names were being worked out
    int m_nRecomputations = 0;
    int m_nListings = 0;
};

// The preview of the form, or null while none is open.
PreviewWindow* FindPreview(const CRenameDlg& dlg);
// Opens the preview beside the form, or brings the open one forward; the form keeps the keys.
PreviewWindow* OpenPreview(CRenameDlg& dlg);
void FollowPreview(const CRenameDlg& dlg);
void RelistPreview(const CRenameDlg& dlg);
// F2 on the form opens the preview (through the form's window menu command).
void AddPreviewKey(CRenameDlg& dlg);

} // namespace tolvane
