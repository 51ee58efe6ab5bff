// Esc on a share, where each request waits for a round trip (the delayed passthrough, 1 ms a
// request): the question comes while the run is under way, Yes stops it with only the files
// the question counted renamed, No lets it end, and Undo takes back exactly what the run did.
// The time from Esc to the question is printed as a figure (never a pass or a fail: the
// benchmark's business); it is how long the user waits on such a share.
#include "ReliabilitySupport.h"

#include "platform/Types.h"
#include "res/resource.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <sys/stat.h>

using namespace tolvane::reliability;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;

std::string Original(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    return name;
}

std::map<std::string, std::string> Originals() {
    std::map<std::string, std::string> files;
    for (int i = 1; i <= kFiles; ++i) {
        files[Original(i)] = "content of " + Original(i);
    }
    return files;
}

// The files that have the run's prefix.
int Renamed(const std::string& folder) {
    int n = 0;
    for (const auto& [name, content] : FilesIn(folder)) {
        n += name.rfind("S_", 0) == 0 ? 1 : 0;
    }
    return n;
}

class StopOnShareTest : public ::testing::TestWithParam<bool> {};

TEST_P(StopOnShareTest, EscAsksAtOnceAndYesStopsWhereTheQuestionSaid) {
    const bool bYes = GetParam();
    ScratchFileSystem fs(ScratchFileSystem::Kind::Delayed, 0);
    if (!fs.mounted()) {
        GTEST_SKIP() << fs.why();
    }
    tolvane::test::ScopedConfigHome home;
    // A folder below the share's top (a top folder is a drive, where every file may not be
    // renamed), written in the folder the share shows: only the run pays the round trips.
    const std::string folder = fs.path() + "/photos";
    const std::string backing = fs.backing() + "/photos";
    ASSERT_EQ(mkdir(backing.c_str(), 0755), 0);
    for (const auto& [name, content] : Originals()) {
        ASSERT_TRUE(tolvane::test::WriteFile(backing + "/" + name, content));
    }

    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    Options options;
    options.folder = folder;
    options.prefix = "S_";
    options.useCurrentName = true;
    options.autoNumber = false;
    options.scope = 0;
    ApplyOptions(dlg, options);

    Clock::time_point pressed;
    Clock::time_point asked;
    std::string question;
    BoxAnswerer boxes([&](const std::string& text, unsigned type) {
        if (text.rfind("Stop renaming?", 0) == 0) {
            asked = Clock::now();
            question = text;
            // The files renamed while the question is up are counted once it is answered.
            return bYes ? IDYES : IDNO;
        }
        return tolvane::test::AnswerYesOrOk(text, type);
    });
    // Esc once a tenth of the files have their new names, as a user who changed their mind.
    QWidget* window = dlg.m_hWnd;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (Renamed(backing) >= kFiles / 10) {
            watch.stop();
            pressed = Clock::now();
            QWidget* target = window->focusWidget() ? window->focusWidget() : window;
            QCoreApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    watch.start();
    PressRename(dlg);
    watch.stop();

    ASSERT_FALSE(question.empty())
        << "no question after Esc; the boxes: " << ::testing::PrintToString(boxes.texts(MB_OK));
    std::smatch counts;
    ASSERT_TRUE(
        std::regex_search(question, counts, std::regex("^Stop renaming\\? ([0-9]+) of ([0-9]+) ")))
        << question;
    EXPECT_EQ(std::stoi(counts[2]), kFiles);
    const int nAsked = std::stoi(counts[1]);
    EXPECT_GE(nAsked, kFiles / 10);
    std::printf("[ figures  ] share: the question came %.0f ms after Esc, with %d of %d files "
                "renamed\n",
                std::chrono::duration<double, std::milli>(asked - pressed).count(), nAsked, kFiles);

    // Every file once: the first nRenamed under their new names, the rest as they were.
    const int nRenamed = bYes ? nAsked : kFiles;
    std::map<std::string, std::string> expected;
    for (int i = 1; i <= kFiles; ++i) {
        const std::string name = Original(i);
        expected[i <= nRenamed ? "S_" + name : name] = "content of " + name;
    }
    EXPECT_EQ(FilesIn(backing), expected);
    EXPECT_EQ(boxes.aborted(), bYes);
    EXPECT_EQ(dlg.GetEndResult(), -1) << "the dialog closed";

    // Undo takes back exactly those files.
    boxes.clear();
    dlg.SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
    EXPECT_TRUE(boxes.shown(std::to_string(nRenamed) + " files got their old names back in " +
                            folder + "."))
        << ::testing::PrintToString(boxes.texts(MB_OK));
    EXPECT_EQ(FilesIn(backing), Originals());
}

INSTANTIATE_TEST_SUITE_P(Answers, StopOnShareTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Yes" : "No");
                         });

} // namespace
