#include "ui/win32/PreviewWindow.h"

#include "engine/RenameRun.h"
#include "ui/RenameDlg.h"
#include "ui/win32/BesidePlacement.h"

#include <map>
#include <set>
#include <utility>

namespace tolvane {

namespace {

// Long enough for the keys of a burst of typing to come in, short enough not to be seen.
constexpr UINT kCoalesceMs = 5;
constexpr UINT_PTR kFollowTimer = 1;
// The worker's word that its result is there.
constexpr UINT kResultMessage = WM_APP + 1;

constexpr const char* kTitle = "Preview";
constexpr const char* kIntro =
    "The names the files would get if you pressed Rename now, following the options as you "
    "change them. F5 reads the folder again.";

// The open previews, by the form's window.
std::map<HWND, std::unique_ptr<PreviewWindow>>& Previews() {
    static std::map<HWND, std::unique_ptr<PreviewWindow>> previews;
    return previews;
}

CString CellOf(const RenamePlan& plan, size_t nRow, int nColumn) {
    const PlanRow& row = plan.rows[nRow];
    switch (nColumn) {
    case 0:
        return row.strFrom;
    case 1:
        return row.strTo;
    default:
        return PlanMarkText(row.mark);
    }
}

// The forms whose F2 opens their preview, and the hook of the dialogs' loop that sees the key.
std::set<HWND>& KeyedForms() {
    static std::set<HWND> forms;
    return forms;
}

HHOOK& KeyHook() {
    static HHOOK hHook = nullptr;
    return hHook;
}

bool NoModifier() {
    return (::GetKeyState(VK_CONTROL) & 0x8000) == 0 && (::GetKeyState(VK_MENU) & 0x8000) == 0 &&
           (::GetKeyState(VK_SHIFT) & 0x8000) == 0;
}

// The modal loop of a dialog hands every message to this filter before the dialog manager takes
// it: F2 on any control of a keyed form is the window menu's Preview.
LRESULT CALLBACK OnDialogMessage(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
    if (nCode == MSGF_DIALOGBOX && pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2 &&
        NoModifier()) {
        HWND hRoot = ::GetAncestor(pMsg->hwnd, GA_ROOT);
        if (KeyedForms().count(hRoot) != 0) {
            ::SendMessageW(hRoot, WM_SYSCOMMAND, IDM_PREVIEW, 0);
            return TRUE;
        }
    }
    return ::CallNextHookEx(KeyHook(), nCode, wParam, lParam);
}

} // namespace

PreviewWindow::PreviewWindow(CRenameDlg& dlg)
    : m_dlg(dlg), m_hForm(dlg.GetSafeHwnd()), m_shown(std::make_shared<PreviewResult>()) {}

PreviewWindow::~PreviewWindow() {
    // The worker posts to this window and sets its members: it must be done before they go.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

bool PreviewWindow::Open() {
    if (!Create(kPreviewWindowClass, m_hForm, kTitle, kIntro)) {
        return false;
    }
    // Beside the form, clear of its other windows: the preview is there to be read while the
    // form is filled in.
    ShowBeside(m_hForm, OwnerAndItsWindows(m_hForm, GetSafeHwnd()));
    Relist();
    return true;
}

void PreviewWindow::FollowForm() {
    m_bTimerSet = ::SetTimer(GetSafeHwnd(), kFollowTimer, kCoalesceMs, nullptr) != 0;
}

void PreviewWindow::Relist() {
    m_bRelist = true;
    FollowForm();
}

bool PreviewWindow::OnKey(UINT nKey) {
    if (nKey == VK_F5 && NoModifier()) {
        Relist();
        return true;
    }
    // As a window beside others: Esc puts it away. Closed once the key's message is done with,
    // as the list that passed the key on is still taking it.
    if (nKey == VK_ESCAPE && NoModifier()) {
        ::PostMessageW(GetSafeHwnd(), WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

bool PreviewWindow::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_TIMER && wParam == kFollowTimer) {
        ::KillTimer(GetSafeHwnd(), kFollowTimer);
        m_bTimerSet = false;
        if (m_bWorking) {
            m_bStale = true;
        } else {
            StartWork();
        }
        result = 0;
        return true;
    }
    if (message == kResultMessage) {
        TakeResult();
        result = 0;
        return true;
    }
    return false;
}

void PreviewWindow::OnGone() {
    // The window is gone, by Esc, its close box or the form's end: so is the preview.
    auto& previews = Previews();
    const auto found = previews.find(m_hForm);
    if (found != previews.end() && found->second.get() == this) {
        std::unique_ptr<PreviewWindow> gone = std::move(found->second);
        previews.erase(found);
    }
}

void PreviewWindow::StartWork() {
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
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // The work has its own copy of the form and shares the held listing, which nobody changes:
    // a new listing is a new object.
    HWND hWnd = GetSafeHwnd();
    m_worker = std::thread([this, hWnd, request = std::move(request), held]() mutable {
        if (!held) {
            held = HoldFolder(request.strFolder);
        }
        auto result = std::make_shared<const PreviewResult>(WorkOutPreview(*held, request));
        {
            const std::lock_guard<std::mutex> lock(m_doneMutex);
            m_doneHeld = std::move(held);
            m_done = std::move(result);
        }
        ::PostMessageW(hWnd, kResultMessage, 0, 0);
    });
}

void PreviewWindow::TakeResult() {
    m_worker.join();
    std::shared_ptr<const PreviewResult> result;
    {
        const std::lock_guard<std::mutex> lock(m_doneMutex);
        m_held = std::move(m_doneHeld);
        result = std::move(m_done);
    }
    m_bWorking = false;
    if (m_bStale) {
        StartWork(); // the form has changed since: this result is of no use
        return;
    }
    ShowResult(std::move(result));
}

void PreviewWindow::ShowResult(std::shared_ptr<const PreviewResult> result) {
    const bool bRefused = !result->strRefusal.IsEmpty();
    SetLine(bRefused ? result->strRefusal : result->strNote);
    ShowList(!bRefused);
    if (bRefused) {
        return; // the rows stay as they were, hidden, with the place the user scrolled to
    }
    // The rows shown until now stay alive until the list has let go of them.
    std::shared_ptr<const PreviewResult> before = std::exchange(m_shown, std::move(result));
    const RenamePlan* pPlan = &m_shown->plan;
    ShowRows(pPlan->rows.size(),
             [pPlan](size_t nRow, int nColumn) { return CellOf(*pPlan, nRow, nColumn); });
}

PreviewWindow* FindPreview(const CRenameDlg& dlg) {
    const auto& previews = Previews();
    const auto found = previews.find(dlg.GetSafeHwnd());
    return found == previews.end() ? nullptr : found->second.get();
}

PreviewWindow* OpenPreview(CRenameDlg& dlg) {
    HWND hForm = dlg.GetSafeHwnd();
    if (!hForm) {
        return nullptr;
    }
    PreviewWindow* pPreview = FindPreview(dlg);
    if (!pPreview) {
        auto preview = std::make_unique<PreviewWindow>(dlg);
        if (!preview->Open()) {
            return nullptr;
        }
        pPreview = preview.get();
        Previews()[hForm] = std::move(preview);
    }
    // Brought forward, the form keeping the keys.
    ::SetWindowPos(pPreview->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return pPreview;
}

void FollowPreview(const CRenameDlg& dlg) {
    if (PreviewWindow* pPreview = FindPreview(dlg)) {
        pPreview->FollowForm();
    }
}

void RelistPreview(const CRenameDlg& dlg) {
    if (PreviewWindow* pPreview = FindPreview(dlg)) {
        pPreview->Relist();
    }
}

void AddPreviewKey(CRenameDlg& dlg) {
    HWND hForm = dlg.GetSafeHwnd();
    if (!hForm) {
        return;
    }
    std::set<HWND>& forms = KeyedForms();
    // Forms that are gone leave the set, so that a window that takes their handle is not keyed.
    for (auto it = forms.begin(); it != forms.end();) {
        it = ::IsWindow(*it) ? std::next(it) : forms.erase(it);
    }
    forms.insert(hForm);
    if (!KeyHook()) {
        KeyHook() =
            ::SetWindowsHookExW(WH_MSGFILTER, OnDialogMessage, nullptr, ::GetCurrentThreadId());
    }
}

} // namespace tolvane
