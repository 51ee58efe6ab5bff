// Runs one real rename run on a folder, for the suites that need the run in a process of its
// own: one to kill in the middle, or one with the rights of another user.
//
//   tolvane_rename_driver [STEPS] FOLDER PREFIX USE_CURRENT_NAME [lower|upper]
//   tolvane_rename_driver [--road KIND] [STEPS] --start yes|no
//   tolvane_rename_driver [--road KIND] [STEPS] --undo
//
// The first sets the form as a user would (the folder, the prefix, "Use current file name" when
// USE_CURRENT_NAME is 1, numbering from 1, all files), presses Rename and answers every box with
// Yes or OK. With "lower" or "upper" it changes the case of the extensions instead of numbering:
// with the current name and no prefix, a run of case changes only. --start only starts the
// dialog, answering the question about a run cut short with Yes or No; --undo starts it and
// chooses Undo in the window menu, answering Yes. The question about a run cut short is
// answered No unless --start says otherwise. The driver writes one line per event to its
// standard output, flushed at once: "BOX <type> <text>" (line feeds in the text written as \n)
// and "SOUND <alias>".
//
// STEPS, before the run's own arguments, put the run on a road of the one-file rename and stop
// it at a step of that road, the way a power cut would:
//   --road auto|link|reserve   the road of every rename (RoadKind Auto, LinkThenUnlink,
//                              CheckThenRename); auto, the program's own choice, by default
//   --kill-before POINT N      the process kills itself (SIGKILL) right before the Nth step
//   --kill-after POINT N       ... or right after the Nth step, before anything else is done
//   --fail POINT N             the Nth step fails (EIO) without being taken
//   --number-from N            numbers from N rather than 1 (renumbering a numbered series)
// POINT is a step of the road (RenameStep: Link, UnlinkOld, UnlinkNew, Reserve,
// RenameOverReservation, RemoveReservation), optionally followed by "@temporary" (only the steps
// on a temporary name of a case change count) or "@plain" (only the steps on any other name).
// Steps are counted from 1, over the whole run; the dialog's start (its question about a run
// cut short) comes before the road is set, so that its steps are not counted. --road applies to
// --start and --undo as well, so that the way back takes the road the run took, and so do the
// kill points: with --start they stop the way back or the settling that follows the answer, with
// --undo the way back of Undo (and of the start before it, whose steps come first). The
// question about an Undo cut short is answered as --start says, and No with --undo.
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"
#include "platform/shell/Help.h"
#include "platform/window/Button.h"
#include "platform/window/QtMessageBox.h"
#include "res/ProgramResources.h"
#include "ui/RenameDlg.h"

#include <QApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using tolvane::RenameStep;
using tolvane::RoadKind;

// The start of the question the dialog asks at start-up about a run cut short.
constexpr const char* kCutShortQuestion = "The last rename did not finish: ";
constexpr const char* kUndoCutShortQuestion = "The last Undo did not finish: ";

void Say(const std::string& line) {
    std::string escaped;
    for (char c : line) {
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    std::fputs((escaped + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Click(CRenameDlg& dlg, int nID, bool bOn) {
    auto* pButton = static_cast<CButton*>(dlg.GetDlgItem(nID));
    if ((pButton->GetCheck() != 0) != bOn) {
        pButton->Click();
    }
}

struct Named {
    const char* name;
    int value;
};

constexpr Named kRoads[] = {
    {"auto", static_cast<int>(RoadKind::Auto)},
    {"link", static_cast<int>(RoadKind::LinkThenUnlink)},
    {"reserve", static_cast<int>(RoadKind::CheckThenRename)},
};

constexpr Named kSteps[] = {
    {"Link", static_cast<int>(RenameStep::Link)},
    {"UnlinkOld", static_cast<int>(RenameStep::UnlinkOld)},
    {"UnlinkNew", static_cast<int>(RenameStep::UnlinkNew)},
    {"Reserve", static_cast<int>(RenameStep::Reserve)},
    {"RenameOverReservation", static_cast<int>(RenameStep::RenameOverReservation)},
    {"RemoveReservation", static_cast<int>(RenameStep::RemoveReservation)},
};

template <size_t N> std::optional<int> Lookup(const Named (&table)[N], const std::string& name) {
    for (const Named& entry : table) {
        if (name == entry.name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Which steps a point counts: one step of the road, on the names of one kind or on all.
enum class Names { All, Temporary, Plain };

struct Point {
    RenameStep step = RenameStep::Link;
    Names names = Names::All;
    long nth = 0; // 0: no point

    bool Counts(RenameStep s, const std::string& name) const {
        if (nth <= 0 || s != step) {
            return false;
        }
        const bool bTemporary = tolvane::ParseTemporaryName(name).has_value();
        return names == Names::All || (names == Names::Temporary) == bTemporary;
    }
};

std::optional<Point> ParsePoint(const std::string& text, const char* pszNth) {
    constexpr Named kNames[] = {{"temporary", static_cast<int>(Names::Temporary)},
                                {"plain", static_cast<int>(Names::Plain)}};
    const size_t at = text.find('@');
    std::optional<int> step = Lookup(kSteps, text.substr(0, at));
    std::optional<int> names = at == std::string::npos ? static_cast<int>(Names::All)
                                                       : Lookup(kNames, text.substr(at + 1));
    char* pEnd = nullptr;
    const long nth = std::strtol(pszNth, &pEnd, 10);
    if (!step || !names || !pEnd || *pEnd != '\0' || nth <= 0) {
        return std::nullopt;
    }
    return Point{static_cast<RenameStep>(*step), static_cast<Names>(*names), nth};
}

// Where the run is stopped or made to fail, counted step by step as the road takes them.
struct StepPlan {
    RoadKind road = RoadKind::Auto;
    bool bRoadGiven = false;
    Point killBefore;
    Point killAfter;
    Point fail;
    std::string startNumber = "1";

    // Whether the run is stopped or made to fail anywhere (only a run can be).
    bool Stops() const { return killBefore.nth != 0 || killAfter.nth != 0 || fail.nth != 0; }
};

// The options before the run's own arguments, taken off args; false on one it does not know.
bool TakeOptions(std::vector<std::string>& args, StepPlan* pPlan) {
    while (!args.empty() && args[0].rfind("--", 0) == 0 && args[0] != "--start" &&
           args[0] != "--undo") {
        if (args[0] == "--road" && args.size() >= 2) {
            std::optional<int> road = Lookup(kRoads, args[1]);
            if (!road) {
                return false;
            }
            pPlan->road = static_cast<RoadKind>(*road);
            pPlan->bRoadGiven = true;
            args.erase(args.begin(), args.begin() + 2);
            continue;
        }
        if (args[0] == "--number-from" && args.size() >= 2) {
            pPlan->startNumber = args[1];
            args.erase(args.begin(), args.begin() + 2);
            continue;
        }
        Point* pPoint = args[0] == "--kill-before"  ? &pPlan->killBefore
                        : args[0] == "--kill-after" ? &pPlan->killAfter
                        : args[0] == "--fail"       ? &pPlan->fail
                                                    : nullptr;
        std::optional<Point> point =
            pPoint && args.size() >= 3 ? ParsePoint(args[1], args[2].c_str()) : std::nullopt;
        if (!point) {
            return false;
        }
        *pPoint = *point;
        args.erase(args.begin(), args.begin() + 3);
    }
    return true;
}

// Counts the steps of each point as the road reaches them.
struct Counts {
    long nBefore = 0;
    long nAfter = 0;
    long nFail = 0;
};

// Every rename of the process takes the plan's road from here on, stopped where the plan says.
void TakeRoad(const StepPlan& plan) {
    if (!plan.bRoadGiven && !plan.Stops()) {
        return; // the program's own choice
    }
    tolvane::SetRenameRoadFactory([plan, pCounts = std::make_shared<Counts>()](int dirFd) {
        tolvane::RenameRoad road(
            dirFd, plan.road, [plan, pCounts](RenameStep step, int, const std::string& name) {
                if (plan.killBefore.Counts(step, name) &&
                    ++pCounts->nBefore == plan.killBefore.nth) {
                    std::raise(SIGKILL);
                }
                if (plan.fail.Counts(step, name) && ++pCounts->nFail == plan.fail.nth) {
                    return std::error_code(EIO, std::generic_category());
                }
                return std::error_code();
            });
        road.SetStepDoneHook(
            [plan, pCounts](RenameStep step, int, const std::string& name, std::error_code) {
                if (plan.killAfter.Counts(step, name) && ++pCounts->nAfter == plan.killAfter.nth) {
                    std::raise(SIGKILL);
                }
            });
        return road;
    });
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    StepPlan plan;
    const bool bOptions = TakeOptions(args, &plan);
    const bool bStart = args.size() == 2 && args[0] == "--start";
    const bool bUndo = args.size() == 1 && args[0] == "--undo";
    if (!bOptions || (args.size() != 3 && args.size() != 4 && !bStart && !bUndo)) {
        std::fprintf(stderr,
                     "usage: %s [--road auto|link|reserve] [--kill-before|--kill-after|--fail "
                     "STEP[@temporary|@plain] N]... [--number-from N] FOLDER PREFIX "
                     "USE_CURRENT_NAME [lower|upper] "
                     "| [--road KIND] [STEPS] --start yes|no | [--road KIND] [STEPS] --undo\n",
                     argv[0]);
        return 2;
    }
    const bool bRecover = bStart && args[1] == "yes";
    const std::string extCase = args.size() == 4 ? args[3] : "";
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CANBERRA_DRIVER", "null", 0);
    QApplication app(argc, argv);
    tolvane::UseProgramResources();
    tolvane::UseWindowBoxes();
    tolvane::UseHelpViewer();
    SetMessageBoxHandler([bRecover](const CString& text, unsigned type) {
        Say("BOX " + std::to_string(type) + " " + text.str());
        if (type == MB_YESNO && (text.str().rfind(kCutShortQuestion, 0) == 0 ||
                                 text.str().rfind(kUndoCutShortQuestion, 0) == 0)) {
            return bRecover ? IDYES : IDNO;
        }
        return type == MB_YESNO ? IDYES : IDOK;
    });
    SetSoundHandler([](const CString& alias) { Say("SOUND " + alias.str()); });

    if (bStart || bUndo) {
        TakeRoad(plan); // the way back at the start goes by it too
    }
    CRenameDlg dlg;
    if (!dlg.Create()) {
        return 1;
    }
    if (bStart || bUndo) {
        if (bUndo) {
            dlg.SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        }
        Say("DONE");
        return 0;
    }
    TakeRoad(plan);
    dlg.GetDlgItem(IDC_FOLDER)->SetWindowText(CString(args[0]));
    dlg.GetDlgItem(IDC_PREFIX)->SetWindowText(CString(args[1]));
    dlg.GetDlgItem(IDC_START_NUMBER)->SetWindowText(CString(plan.startNumber));
    Click(dlg, IDC_USE_CURRENT_NAME, args[2] == "1");
    Click(dlg, IDC_AUTO_NUMBER, extCase.empty());
    Click(dlg, IDC_EXT_LOWER, extCase == "lower");
    Click(dlg, IDC_EXT_UPPER, extCase == "upper");
    static_cast<CButton*>(dlg.GetDlgItem(IDC_ALL_FILES))->Click();
    static_cast<CButton*>(dlg.GetDlgItem(IDC_RENAME))->Click();
    Say("DONE");
    return 0;
}
