#include "ui/win32/PlanWindow.h"

#include "platform/MessageBox.h"
#include "platform/window/WaitCursor.h"
#include "ui/win32/BesidePlacement.h"
#include "ui/win32/PlanList.h"

#include <string>
#include <vector>

namespace tolvane {

namespace {

constexpr const char* kTitle = "Files to rename";
constexpr const char* kUnreadIntro =
    "The folder could not be read just now, so the names cannot be shown.";

bool& PlanInUse() {
    static bool bInUse = false;
    return bInUse;
}

CString IntroFor(size_t nRows) {
    if (nRows == 0) {
        return kUnreadIntro;
    }
    CString intro;
    intro.Format(
        "The %d file%s the run will rename, in the order it renames them, with the name "
        "each one will get. Click a column heading to sort by it; type the start of a name to "
        "find it.",
        static_cast<int>(nRows), nRows == 1 ? "" : "s");
    return intro;
}

// While it lives, the box of this thread that comes up moves the plan beside itself: the system
// places its box where it will, so the plan learns where once the box is there.
class BoxWatch {
public:
    BoxWatch(HWND hPlan, HWND hForm, int nNarrowest) {
        s_hPlan = hPlan;
        s_hForm = hForm;
        s_nNarrowest = nNarrowest;
        s_hHook = ::SetWindowsHookExW(WH_CBT, OnCbt, nullptr, ::GetCurrentThreadId());
    }
    ~BoxWatch() {
        if (s_hHook) {
            ::UnhookWindowsHookEx(s_hHook);
        }
        s_hHook = nullptr;
        s_hPlan = nullptr;
        s_hForm = nullptr;
    }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

private:
    static LRESULT CALLBACK OnCbt(int nCode, WPARAM wParam, LPARAM lParam) {
        if (nCode == HCBT_ACTIVATE && IsBox(reinterpret_cast<HWND>(wParam))) {
            HWND hBox = reinterpret_cast<HWND>(wParam);
            std::vector<RECT> inTheWay = OwnerAndItsWindows(s_hForm, s_hPlan);
            RECT box{};
            ::GetWindowRect(hBox, &box);
            inTheWay.push_back(box);
            PlaceWindowBeside(s_hPlan, hBox, inTheWay, s_nNarrowest);
        }
        return ::CallNextHookEx(s_hHook, nCode, wParam, lParam);
    }
    // The system's box: a dialog of the system's class that is neither the form nor the plan.
    static bool IsBox(HWND hWnd) {
        wchar_t className[16] = {};
        ::GetClassNameW(hWnd, className, 16);
        return hWnd != s_hForm && hWnd != s_hPlan && std::wstring(className) == L"#32770";
    }

    static inline HHOOK s_hHook = nullptr;
    static inline HWND s_hPlan = nullptr;
    static inline HWND s_hForm = nullptr;
    static inline int s_nNarrowest = 0;
};

} // namespace

void UsePlanBesideQuestion() {
    PlanInUse() = true;
}

int AskBesidePlan(HWND hForm, const MessageBoxDetails* pDetails, const std::function<int()>& ask) {
    if (!PlanInUse() || !pDetails || !pDetails->table) {
        return ask();
    }
    std::vector<std::vector<CString>> rows;
    {
        CWaitCursor wait; // a large folder takes a moment to list and play out
        rows = pDetails->table();
    }
    PlanListWindow window;
    if (!window.Create(kPlanWindowClass, hForm, kTitle, IntroFor(rows.size()))) {
        return ask();
    }
    window.ShowRows(rows.size(), [&rows](size_t nRow, int nColumn) {
        return rows[nRow][static_cast<size_t>(nColumn)];
    });
    // Beside the form first, clear of the preview, then beside the box once it is there.
    window.ShowBeside(hForm, OwnerAndItsWindows(hForm, window.GetSafeHwnd()));
    const BoxWatch watch(window.GetSafeHwnd(), hForm, window.NarrowestWidth());
    return ask();
}

} // namespace tolvane
