// The other process of the run's kill test: renames every file of a folder through the engine, as
// the dialog would with the prefix given and the current name and a number from 1, answering Yes
// to the confirmation. It says "ASKED" and the question's first line when it is asked, "PAUSED"
// once it has come to the given count of renamed files (and then waits to be killed), and "DONE"
// when the run has ended.
//
// The arguments come as the narrow command line: the suites give it folders of ASCII names.
#include "engine/FormFields.h"
#include "engine/RenameRun.h"
#include "support/Hosts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class DriverHost : public tolvane::test::BoxHost {
public:
    explicit DriverHost(int nPauseAfter) : m_nPauseAfter(nPauseAfter) {}

    bool AskYesNo(const CString& strText, const tolvane::MessageBoxDetails* = nullptr) override {
        const std::string text = strText.str();
        Say("ASKED " + text.substr(0, text.find('\n')));
        return true;
    }
    void Tell(const CString& strText) override { Say("TOLD " + strText.str()); }
    bool AdvanceRun(int nSteps) override {
        m_nDone += nSteps;
        if (m_nPauseAfter > 0 && m_nDone >= m_nPauseAfter) {
            Say("PAUSED");
            for (;;) {
                std::this_thread::sleep_for(std::chrono::hours(1));
            }
        }
        return true;
    }

private:
    int m_nPauseAfter;
    int m_nDone = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: tolvane_run_driver FOLDER PREFIX PAUSE-AFTER\n", stderr);
        return 2;
    }
    tolvane::FormFields form;
    form.strFolder = argv[1];
    form.strPrefix = argv[2];
    form.bAutoNumber = 1;
    form.bUseCurrentName = 1;
    form.strStartNumber = "1";
    form.nFileScope = 0;
    DriverHost host(std::atoi(argv[3]));
    tolvane::RunRename(form, host);
    Say("DONE");
    return 0;
}
