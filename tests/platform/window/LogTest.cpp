/*
 * Checks what the window code logs through Qt under the category "tolvane", and when it stays
 * silent. A LogCapture swaps in its own Qt message handler and gathers matching messages in one
 * static list, which the tests then read directly or through OneWarningWith. The capture has to
 * exist before the call under test, since nothing logged earlier is kept.
 */
#include "platform/window/Log.h"
#include "platform/window/ControlMaker.h"
#include "platform/window/Dialog.h"
#include "res/resource.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Collects what is logged in the program's category while it lives.
class LogCapture {
public:
    LogCapture() {
        // The list is static and outlives each capture, so messages left by an earlier one would
        // otherwise be counted here.
        Messages().clear();
        m_previous = qInstallMessageHandler(Collect);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // A copy would put the previous handler back a second time, at the end of its own life.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Message {
        QtMsgType type;
        std::string text;
    };
    // Qt takes a plain function pointer as handler, so Collect has no object to write to and needs
    // static storage.
    static std::vector<Message>& Messages() {
        static std::vector<Message> messages;
        return messages;
    }

private:
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // The null check comes first because a std::string cannot be built from a null pointer.
        // Messages of other categories are dropped, not passed on to the previous handler.
        if (context.category && std::string(context.category) == "tolvane") {
            Messages().push_back({type, text.toStdString()});
        }
    }
    QtMessageHandler m_previous;
};

class LogTest : public ::testing::Test {
protected:
    // True when exactly one warning was logged, and it holds every one of the words.
    static ::testing::AssertionResult OneWarningWith(const std::vector<std::string>& words) {
        const auto& messages = LogCapture::Messages();
        // Zero messages fail here as well as two, so messages[0] below is always there.
        if (messages.size() != 1) {
            return ::testing::AssertionFailure() << messages.size() << " messages logged";
        }
        if (messages[0].type != QtWarningMsg) {
            return ::testing::AssertionFailure() << "not a warning: " << messages[0].text;
        }
        for (const std::string& word : words) {
            if (messages[0].text.find(word) == std::string::npos) {
                return ::testing::AssertionFailure()
                       << "\"" << messages[0].text << "\" lacks " << word;
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LogTest, TheProgramsCategoryWarnsByDefault) {
    EXPECT_TRUE(tolvane::lcTolvane().isWarningEnabled());
    EXPECT_STREQ(tolvane::lcTolvane().categoryName(), "tolvane");
}

TEST_F(LogTest, AControlClassNoMakerKnowsWarnsAndStillMakesAWindow) {
    QWidget parent;
    const tolvane::DialogItem item{4711, "SysListView32",       "", 0, 0, 10,
                                   10,   WS_CHILD | WS_VISIBLE, 0};
    LogCapture capture;
    tolvane::MadeControl made = tolvane::MakeControl({item, &parent, nullptr, {}, {}, {}});
    EXPECT_TRUE(OneWarningWith({"SysListView32", "4711"}));
    ASSERT_NE(made.widget, nullptr);
    EXPECT_EQ(made.widget->parentWidget(), &parent);
    EXPECT_NE(made.wrapper, nullptr);
}

TEST_F(LogTest, EveryClassOfTheTemplatesIsMadeWithoutAWarning) {
    QWidget parent;
    const char* const classes[] = {"BUTTON", "EDIT", "STATIC", "COMBOBOX", "msctls_progress32"};
    for (const char* className : classes) {
        SCOPED_TRACE(className);
        const tolvane::DialogItem item{1000, className, "", 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, 0};
        // Made anew for each class, so the list starts empty and a warning is reported under the
        // class that caused it.
        LogCapture capture;
        tolvane::MadeControl made =
            tolvane::MakeControl({item, &parent, nullptr, [](UINT) {}, [] {}, [](int) {}});
        EXPECT_TRUE(LogCapture::Messages().empty());
        EXPECT_NE(made.widget, nullptr);
    }
}

TEST_F(LogTest, AControlNumberTheDialogDoesNotHaveWarns) {
    CDialog dlg(IDD_ABOUTBOX);
    // Created before any capture, so that only the lookups below are measured.
    ASSERT_TRUE(dlg.Create());
    {
        // The inner scope ends this capture and restores the handler before the next one is
        // installed.
        LogCapture capture;
        EXPECT_NE(dlg.GetDlgItem(IDOK), nullptr);
        EXPECT_TRUE(LogCapture::Messages().empty());
    }
    LogCapture capture;
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
    EXPECT_TRUE(OneWarningWith({"4711", "has no control"}));
    dlg.DestroyWindow();
}

TEST_F(LogTest, ADialogWithoutATemplateWarns) {
    CDialog dlg(4711);
    LogCapture capture;
    EXPECT_FALSE(dlg.Create());
    EXPECT_TRUE(OneWarningWith({"no dialog template", "4711"}));
}

} // namespace
