/*
 * Drives a CProgressCtrl bound to a real QProgressBar and compares the position it reports with
 * the value the bar holds. OffsetPos and SetPos both answer with the position before the call, so
 * the tests check that answer as well as the result. The fixture binds the object to its bar
 * before each test, and the tests set the range before the position.
 */
#include "platform/window/ProgressCtrl.h"

#include <QProgressBar>
#include <gtest/gtest.h>

#include <vector>

namespace {

class ProgressCtrlTest : public ::testing::Test {
protected:
    void SetUp() override { m_progress.Attach(&m_bar, 1002, nullptr); }

    // Declared before m_progress, so the bar is destroyed after the object attached to it.
    QProgressBar m_bar;
    CProgressCtrl m_progress;
};

TEST_F(ProgressCtrlTest, StepsMoveThePositionAndStopAtTheEnd) {
    struct Case {
        const char* title;
        int nLower;
        int nUpper;
        int nStart;
        std::vector<int> steps;
        int expected; // GetPos afterwards
    };
    // A step past the upper end is cut to it: 4 + 100 gives 10. A step below the lower end is
    // dropped, not cut: 50 - 60 leaves 50, not 0.
    const Case cases[] = {
        {"one step at a time", 0, 1000, 0, std::vector<int>(700, 1), 700},
        {"stops full", 0, 10, 0, std::vector<int>(15, 1), 10},
        {"a big step stops full too", 0, 10, 4, {100}, 10},
        {"below the start the position stays", 0, 100, 50, {-60}, 50},
        {"back within the range", 0, 100, 50, {-20, 5}, 35},
        {"a range that does not start at 0", 5, 20, 5, {3, 3}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // All cases share one object, so the range goes first and the start is set within this
        // case's limits, not those of the case before.
        m_progress.SetRange(c.nLower, c.nUpper);
        m_progress.SetPos(c.nStart);
        int expectedOld = c.nStart;
        for (int step : c.steps) {
            EXPECT_EQ(m_progress.OffsetPos(step), expectedOld) << "step " << step;
            // Read back rather than computed, so the loop needs no clamping rule of its own; the
            // table's expected value checks the end.
            expectedOld = m_progress.GetPos();
        }
        EXPECT_EQ(m_progress.GetPos(), c.expected);
        int nLower = 0;
        int nUpper = 0;
        m_progress.GetRange(nLower, nUpper);
        EXPECT_EQ(nLower, c.nLower);
        EXPECT_EQ(nUpper, c.nUpper);
    }
}

TEST_F(ProgressCtrlTest, TheBarShowsAFullBarAtOnce) {
    m_progress.SetRange(0, 300);
    m_progress.SetPos(0);
    // No event loop runs between the steps, so the bar must hold 300 without waiting for a timer
    // or a repaint.
    for (int i = 0; i < 300; ++i) {
        m_progress.OffsetPos(1);
    }
    EXPECT_EQ(m_bar.value(), 300);
    EXPECT_EQ(m_progress.GetPos(), 300);
}

TEST_F(ProgressCtrlTest, SetPosAndSetRangeStartFromThePositionReached) {
    m_progress.SetRange(0, 1000);
    m_progress.SetPos(0);
    for (int i = 0; i < 5; ++i) {
        m_progress.OffsetPos(1);
    }
    // SetRange keeps the position reached, and the bar takes it in.
    m_progress.SetRange(0, 2000);
    EXPECT_EQ(m_progress.GetPos(), 5);
    EXPECT_EQ(m_bar.value(), 5);
    m_progress.OffsetPos(1);
    // SetPos answers with the position reached, not with what the bar showed last.
    EXPECT_EQ(m_progress.SetPos(0), 6);
    EXPECT_EQ(m_progress.GetPos(), 0);
    EXPECT_EQ(m_bar.value(), 0);
}

TEST_F(ProgressCtrlTest, APositionBelongsToItsBar) {
    m_progress.SetRange(0, 1000);
    m_progress.SetPos(0);
    m_progress.OffsetPos(3);
    // Bound to another bar (a dialog made anew), the object reads that bar.
    QProgressBar other;
    other.setRange(0, 50);
    other.setValue(7);
    m_progress.Attach(&other, 1002, nullptr);
    EXPECT_EQ(m_progress.GetPos(), 7);
    // 7 + 100 passes the new bar's end, so the answer is the old 7 and the position stops at 50.
    EXPECT_EQ(m_progress.OffsetPos(100), 7);
    EXPECT_EQ(m_progress.GetPos(), 50);
    EXPECT_EQ(other.value(), 50);
}

TEST_F(ProgressCtrlTest, WithoutABarNothingMoves) {
    // Never attached, so each call has to cope without a bar and answer 0; SetPos(5) stores
    // nothing to report.
    CProgressCtrl unbound;
    EXPECT_EQ(unbound.OffsetPos(1), 0);
    EXPECT_EQ(unbound.GetPos(), 0);
    EXPECT_EQ(unbound.SetPos(5), 0);
}

} // namespace
