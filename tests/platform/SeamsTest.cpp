// The fixed seams of message boxes and sounds, through the guards every suite catches them
// with: each box and sound reaches the newest guard, and when that guard goes the one before it
// gets them again, with what it recorded kept apart. And what the layers above register with
// the seams at start-up: the box on the screen and the help viewer.
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/WinHelp.h"
#include "platform/shell/Help.h"
#include "platform/window/QtMessageBox.h"
#include "support/Boxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using tolvane::test::ScopedMessageBoxes;
using tolvane::test::ScopedSounds;

namespace {

TEST(Seams, BoxesReachTheNewestGuardAndReturnToTheOneBefore) {
    // Under AnswerNoOrOk a yes-or-no box gets IDNO, so an IDNO below shows that this guard, and
    // not the inner one, gave the answer.
    ScopedMessageBoxes outer(tolvane::test::AnswerNoOrOk);
    EXPECT_EQ(AfxMessageBox("first", MB_YESNO), IDNO);
    {
        ScopedMessageBoxes inner([](const std::string&, unsigned) { return IDCANCEL; });
        EXPECT_EQ(AfxMessageBox("second", MB_OKCANCEL), IDCANCEL);
        EXPECT_EQ(inner.texts(), std::vector<std::string>{"second"});
        EXPECT_EQ(inner.types(), std::vector<unsigned>{MB_OKCANCEL});
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner[0].answer, IDCANCEL);
    }
    EXPECT_EQ(AfxMessageBox("third", MB_YESNO), IDNO);
    EXPECT_EQ(outer.texts(), (std::vector<std::string>{"first", "third"}));
    // Given a type, texts() keeps the boxes of that type. Both boxes caught here were MB_YESNO, so
    // the filtered list equals the full one.
    EXPECT_EQ(outer.texts(MB_YESNO), (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(outer.shown("third"));
    EXPECT_FALSE(outer.shown("second"));
    outer.clear();
    EXPECT_TRUE(outer.empty());
    EXPECT_TRUE(outer.types().empty());
}

TEST(Seams, AnAnswerCanChangeAndSeesTheBoxAlreadyRecorded) {
    // An optional, so that the answer function can name the guard it is handed to: the function
    // holds a reference to pBoxes and first runs when a box is shown, after emplace() has filled
    // it.
    std::optional<ScopedMessageBoxes> pBoxes;
    std::size_t nSeen = 0;
    pBoxes.emplace([&](const std::string& text, unsigned) {
        // The box is recorded before its answer is asked for, so the count is already 1 here and
        // back() is this very box; its answer is filled in afterwards.
        nSeen = pBoxes->size();
        EXPECT_EQ(pBoxes->back().text, text);
        return IDYES;
    });
    EXPECT_EQ(AfxMessageBox("asked", MB_YESNO), IDYES);
    EXPECT_EQ(nSeen, 1u);
    EXPECT_EQ(pBoxes->back().answer, IDYES);
    pBoxes->setAnswer(tolvane::test::AnswerYesOrOk);
    // IDOK, where the first function would have given IDYES, shows that the new function answers
    // while the earlier record stays.
    EXPECT_EQ(AfxMessageBox("told"), IDOK);
    EXPECT_EQ(pBoxes->back().answer, IDOK);
}

TEST(Seams, SoundsReachTheNewestGuardAndReturnToTheOneBefore) {
    ScopedSounds outer;
    tolvane::PlaySystemSound("SystemEnd");
    {
        ScopedSounds inner;
        tolvane::PlaySystemSound("SystemAsterisk");
        EXPECT_EQ(inner.sounds(), std::vector<std::string>{"SystemAsterisk"});
    }
    tolvane::PlaySystemSound("SystemEnd");
    EXPECT_EQ(outer.sounds(), (std::vector<std::string>{"SystemEnd", "SystemEnd"}));
}

// Puts back what every process registers at its start, as the tests' main did.
struct RestoreStartUpSeams {
    ~RestoreStartUpSeams() {
        tolvane::UseWindowBoxes();
        tolvane::UseHelpViewer();
    }
};

TEST(Seams, ABoxGoesToTheWindowRegisteredWhenNoHandlerAnswers) {
    RestoreStartUpSeams restore;
    std::vector<std::pair<std::string, unsigned>> shown;
    tolvane::SetMessageBoxWindow([&](const CString& text, UINT type) {
        shown.emplace_back(text.GetString(), type);
        return IDYES;
    });
    EXPECT_EQ(AfxMessageBox("on the screen", MB_YESNO), IDYES);
    {
        ScopedMessageBoxes guard(tolvane::test::AnswerNoOrOk);
        EXPECT_EQ(AfxMessageBox("to the handler", MB_YESNO), IDNO);
    }
    using Shown = std::vector<std::pair<std::string, unsigned>>;
    EXPECT_EQ(shown, (Shown{{"on the screen", MB_YESNO}}));
}

// With neither a handler nor a window, nobody sees the box: it is refused, and its text goes to
// the standard error.
TEST(Seams, ABoxNobodyCanSeeIsRefusedAndItsTextWritten) {
    RestoreStartUpSeams restore;
    tolvane::SetMessageBoxWindow({});
    const struct {
        UINT type;
        int answer;
    } cases[] = {{MB_YESNO, IDNO}, {MB_OKCANCEL, IDCANCEL}, {MB_OK, IDOK}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(AfxMessageBox("Rename 3 files?", c.type), c.answer) << "type " << c.type;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Rename 3 files?"), std::string::npos)
            << "type " << c.type;
    }
}

TEST(Seams, HelpCallsGoToTheViewerRegisteredAndWithoutOneThereIsNoHelp) {
    RestoreStartUpSeams restore;
    struct Call {
        HWND hWnd;
        std::string help;
        UINT command;
        DWORD_PTR data;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    tolvane::SetHelpViewer([&](HWND hWnd, const char* pszHelp, UINT command, DWORD_PTR data) {
        calls.push_back({hWnd, pszHelp, command, data});
        return TRUE;
    });
    EXPECT_EQ(WinHelpA(nullptr, "Glenwick.hlp>cmd", HELP_CONTEXT, 3080), TRUE);
    EXPECT_EQ(calls, (std::vector<Call>{{nullptr, "Glenwick.hlp>cmd", HELP_CONTEXT, 3080}}));
    tolvane::SetHelpViewer({});
    EXPECT_EQ(WinHelpA(nullptr, "Glenwick.hlp>cmd", HELP_CONTEXT, 3080), FALSE);
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
