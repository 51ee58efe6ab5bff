// The fixed seams of message boxes and sounds, through the guards every suite catches them
// with: each box and sound reaches the newest guard, and when that guard goes the one before it
// gets them again, with what it recorded kept apart.
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "support/Boxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

} // namespace
