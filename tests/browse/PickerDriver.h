// Driving the real folder picker from a test: the steps run inside the picker's modal loop,
// and a recording browser writes down every callback with what the status line showed.
#pragma once

#include "browse/FolderBrowser.h"
#include "platform/shell/FolderPickerWindow.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>
#include <string>
#include <vector>

namespace tolvane::test {

// Runs `steps` in every picker that opens while the object lives. A step list must close the
// picker; one that does not is a failure, and the picker is cancelled so that the test ends.
class PickerSteps {
public:
    explicit PickerSteps(std::function<void(tolvane::FolderPickerWindow&)> steps)
        : m_steps(std::move(steps)) {
        tolvane::SetFolderPickerHook([this](tolvane::FolderPickerWindow& picker) {
            ++m_nRuns;
            m_steps(picker);
            if (picker.isVisible()) {
                ADD_FAILURE() << "the steps left the picker open";
                picker.reject();
            }
        });
    }
    ~PickerSteps() { tolvane::SetFolderPickerHook({}); }
    PickerSteps(const PickerSteps&) = delete;
    PickerSteps& operator=(const PickerSteps&) = delete;

    int runs() const { return m_nRuns; }

private:
    std::function<void(tolvane::FolderPickerWindow&)> m_steps;
    int m_nRuns = 0;
};

// Highlights a folder the way a click on it does: by making it the tree's current item.
inline bool Highlight(tolvane::FolderPickerWindow& picker, const CString& strPath) {
    QTreeWidgetItem* pItem = picker.findItem(strPath);
    if (!pItem) {
        ADD_FAILURE() << "no tree item for " << strPath.str();
        return false;
    }
    picker.tree()->setCurrentItem(pItem);
    return picker.selectedPath() == strPath;
}

inline void PressOk(tolvane::FolderPickerWindow& picker) {
    picker.okButton()->click();
}

inline void PressCancel(tolvane::FolderPickerWindow& picker) {
    picker.cancelButton()->click();
}

// The names the tree shows under an item, turned back into bytes.
inline std::vector<std::string> ShownChildren(const QTreeWidgetItem* pItem) {
    std::vector<std::string> names;
    for (int i = 0; pItem && i < pItem->childCount(); ++i) {
        names.push_back(CString::FromQString(pItem->child(i)->text(0)).str());
    }
    return names;
}

// A browser that writes down every callback: "enter <msg> <path of the item list>" when it
// comes, "leave <msg> [<status line>]" when the steps have run.
class RecordingBrowser : public CFolderBrowser {
public:
    using CFolderBrowser::CFolderBrowser;

    int CallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam) override {
        std::string entry = "enter " + std::to_string(uMsg);
        if (uMsg == BFFM_SELCHANGED) {
            char szPath[MAX_PATH];
            SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), szPath);
            entry += std::string(" ") + szPath;
        } else if (uMsg == BFFM_VALIDATEFAILEDA) {
            entry += std::string(" ") + reinterpret_cast<LPCSTR>(lParam);
        }
        m_log.push_back(entry);
        int nResult = CFolderBrowser::CallbackProc(hwnd, uMsg, lParam);
        auto* pPicker = qobject_cast<tolvane::FolderPickerWindow*>(hwnd);
        m_log.push_back("leave " + std::to_string(uMsg) + " [" +
                        (pPicker ? pPicker->statusText().str() : std::string("no picker")) + "]");
        return nResult;
    }

    const std::vector<std::string>& log() const { return m_log; }

private:
    std::vector<std::string> m_log;
};

} // namespace tolvane::test
