// The live preview's benchmark: in a fresh folder of N ordinary files (10,000 and 100,000 by
// default, or the counts given), the real dialog offscreen with its preview open, a key typed
// into the prefix field again and again. For each count it prints the median time from the key
// to a current preview, the longest a key took to be handled by the form, and the longest the
// event loop waited between two turns while the names were worked out (what a key typed then
// would wait). Run by hand; its figures are never a pass or fail.
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/shell/Help.h"
#include "platform/window/QtMessageBox.h"
#include "res/ProgramResources.h"
#include "ui/PreviewWindow.h"
#include "ui/RenameDlg.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string MakeFolder(int nFiles) {
    std::string pattern = QDir::tempPath().toStdString() + "/tolvane-preview-XXXXXX";
    std::string folder = mkdtemp(pattern.data());
    for (int i = 0; i < nFiles; ++i) {
        const std::string name = folder + "/IMG_" + std::to_string(i) + ".JPG";
        const int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
    return folder;
}

void RemoveFolder(const std::string& folder) {
    QDir(QString::fromStdString(folder)).removeRecursively();
}

struct Figures {
    double medianToCurrent = 0;
    double longestKey = 0;
    double longestLoopWait = 0;
};

Figures Measure(int nFiles, int nKeys) {
    const std::string folder = MakeFolder(nFiles);
    CRenameDlg dlg;
    dlg.Create();
    dlg.GetDlgItem(IDC_FOLDER)->SetWindowText(folder.c_str());
    tolvane::PreviewWindow* preview = tolvane::OpenPreview(dlg);
    auto waitCurrent = [&] {
        while (!preview->isCurrent()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    };
    waitCurrent();

    Figures figures;
    std::vector<double> toCurrent;
    std::string prefix;
    for (int k = 0; k < nKeys; ++k) {
        prefix += static_cast<char>('a' + k % 26);
        const Clock::time_point start = Clock::now();
        dlg.GetDlgItem(IDC_PREFIX)->SetWindowText(prefix.c_str());
        figures.longestKey = std::max(figures.longestKey, Ms(Clock::now() - start));
        // The loop's turns while the names are worked out: a key typed then waits for its turn.
        Clock::time_point lastTurn = Clock::now();
        while (!preview->isCurrent()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const Clock::time_point now = Clock::now();
            figures.longestLoopWait = std::max(figures.longestLoopWait, Ms(now - lastTurn));
            lastTurn = now;
        }
        toCurrent.push_back(Ms(Clock::now() - start));
    }
    std::sort(toCurrent.begin(), toCurrent.end());
    figures.medianToCurrent = toCurrent[toCurrent.size() / 2];
    dlg.DestroyWindow();
    RemoveFolder(folder);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tolvane::UseProgramResources();
    tolvane::UseWindowBoxes();
    tolvane::UseHelpViewer();
    SetMessageBoxHandler([](const CString&, unsigned) { return IDOK; });
    SetSoundHandler([](const CString&) {});
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {10000, 100000};
    }
    std::printf("%10s %18s %14s %18s\n", "files", "to current (ms)", "key (ms)", "loop wait (ms)");
    for (int nFiles : counts) {
        const Figures f = Measure(nFiles, 15);
        std::printf("%10d %18.1f %14.2f %18.2f\n", nFiles, f.medianToCurrent, f.longestKey,
                    f.longestLoopWait);
    }
    return 0;
}
