// The fixture of the form's suite: a freshly started main dialog on a private settings home,
// with every message box, help call and sound caught, and the means to click and type through
// its real controls as a person would.
#pragma once

#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/shell/Help.h"
#include "platform/window/Widgets.h"
#include "platform/window/WinApp.h"
#include "support/Boxes.h"
#include "support/Fixtures.h"
#include "ui/RenameDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {

struct HelpCall {
    std::string file;
    UINT command;
    DWORD_PTR data;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        tolvane::SetHelpHandler([this](const CString& file, UINT command, DWORD_PTR data) {
            helpCalls.push_back({file.str(), command, data});
        });
        restart();
    }

    // A fresh dialog in place of the one there is, started as the program starts it, active.
    void restart() {
        AfxGetApp()->m_pMainWnd = nullptr;
        if (dlg) {
            dlg->DestroyWindow();
        }
        dlg = std::make_unique<CRenameDlg>();
        // The dialog is the application's main window, as when the program runs it.
        AfxGetApp()->m_pMainWnd = dlg.get();
        ASSERT_TRUE(dlg->Create());
        QWidget* window = dlg->GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void TearDown() override {
        AfxGetApp()->m_pMainWnd = nullptr;
        if (dlg) {
            dlg->DestroyWindow();
            dlg.reset();
        }
        tolvane::SetHelpHandler({});
    }

    // Runs another main dialog modally, as the application object runs it.
    INT_PTR runAsMainWindow(CRenameDlg& other) {
        AfxGetApp()->m_pMainWnd = &other;
        INT_PTR result = other.DoModal();
        AfxGetApp()->m_pMainWnd = dlg.get();
        return result;
    }

    QWidget* widget(int nID) const {
        CWnd* pControl = dlg->GetDlgItem(nID);
        return pControl ? pControl->GetSafeHwnd() : nullptr;
    }

    // The edit field of an edit control, or of the extension list.
    QLineEdit* edit(int nID) const {
        if (auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(widget(nID))) {
            return combo->edit();
        }
        return qobject_cast<QLineEdit*>(widget(nID));
    }

    // A left click where a person would click: on the box or circle of a check box or radio
    // button, in the middle of anything else.
    void click(int nID) const {
        QWidget* w = widget(nID);
        ASSERT_NE(w, nullptr) << "control " << nID;
        bool check =
            qobject_cast<QAbstractButton*>(w) && qobject_cast<QAbstractButton*>(w)->isCheckable();
        QPoint where = check ? QPoint(4, w->height() / 2) : w->rect().center();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, where);
    }

    // Replaces the text of an edit field by typing.
    void type(int nID, const QString& text) const {
        QLineEdit* e = edit(nID);
        ASSERT_NE(e, nullptr) << "control " << nID;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

    bool checked(int nID) const {
        auto* b = qobject_cast<QAbstractButton*>(widget(nID));
        return b && b->isChecked();
    }
    bool visible(int nID) const { return dlg->GetDlgItem(nID)->IsWindowVisible() != FALSE; }
    bool enabled(int nID) const { return dlg->GetDlgItem(nID)->IsWindowEnabled() != FALSE; }
    std::string text(int nID) const { return dlg->GetDlgItem(nID)->GetWindowTextString().str(); }

    ScopedConfigHome home;
    std::unique_ptr<CRenameDlg> dlg;
    // Every box is answered No to a question and OK otherwise, and recorded.
    ScopedMessageBoxes boxGuard{AnswerNoOrOk};
    const std::vector<std::string>& boxes = boxGuard.texts();
    const std::vector<unsigned>& boxTypes = boxGuard.types();
    std::vector<HelpCall> helpCalls;
    ScopedSounds soundGuard;
    const std::vector<std::string>& sounds = soundGuard.sounds();
};

} // namespace tolvane::test
