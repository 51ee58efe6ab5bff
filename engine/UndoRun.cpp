#include "engine/UndoRun.h"

#include "engine/FileRename.h"
#include "engine/JournalWords.h"
#include "engine/RunHost.h"
#include "engine/RunJournal.h"
#include "engine/RunWords.h"
#include "platform/files/Clock.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/OpenedFolder.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/journal/Store.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

namespace tolvane::undo {

namespace {

// At most this many files are named in the closing box; the rest are counted.
constexpr std::size_t kNamedFailures = 20;

// A reservation is one short line; a file of this many bytes or more is none.
constexpr std::size_t kMarkLimit = 128;

CString Number(std::size_t n) {
    return CString(CountText(static_cast<long long>(n)));
}

CString Files(std::size_t n) {
    return Number(n) + (n == 1 ? " file" : " files");
}

// Removes each mark of the run the survey found, after looking again that it still holds no
// more than a mark: the survey proved it the run's, by its token or by the journal's record.
void RemoveMarks(const Survey& survey) {
    for (const std::string& name : survey.Marks()) {
        std::string content;
        if (!ReadSmallFile(survey.Fd(), name, kMarkLimit, &content) &&
            KindOfMark(name, content, survey.run().start.token) != MarkKind::None) {
            RemoveEntry(survey.Fd(), name);
        }
    }
}

// The file of the journal a way back is renaming, whose reservations it writes ahead.
struct InHand {
    journal::JournalFile* pJournal = nullptr;
    std::optional<std::size_t> file;

    void WriteAhead(const std::string& name) const {
        if (pJournal && file) {
            // A journal that cannot take the record leaves the reservation to its line.
            (void)pJournal->AppendMark(journal::Mark{static_cast<std::uint32_t>(*file),
                                                     journal::MarkKind::Reservation, name,
                                                     NowNanoseconds()});
        }
    }
};

// The road of the way back: the run's own token on every mark it makes, so that a way back cut
// short leaves marks the next one knows, in the folder as the run found its case; each
// reservation named in the journal before it is made.
RenameRoad RoadOfRun(const Survey& survey, const InHand& inHand) {
    const journal::Start& start = survey.run().start;
    RenameRoad road =
        MakeRenameRoad(survey.Fd(), RoadRun{start.token, CaseOfRecord(start.folderCase)});
    road.SetMarkAheadHook([&inHand](const std::string& name) { inHand.WriteAhead(name); });
    return road;
}

// A line of a closing box: the file's name and why it is left, or, for a note about another
// name, the reason alone, which names it.
std::string LeftLine(Reason reason, std::string_view subject, std::string_view about) {
    std::string line = reason == Reason::EmptyFile ? std::string() : std::string(subject) + ": ";
    line += LeftText(reason, about);
    return line;
}

// The name a file left as it is goes by: where the run left it, or its old name when it is
// gone.
std::string_view Subject(const journal::Run& run, std::size_t i, Reason reason) {
    const journal::FileView file = run.File(i);
    return reason != Reason::Gone && !file.resultName.empty() ? file.resultName : file.oldName;
}

// The lines, in the journal's order of the files they are about.
std::vector<std::string> InOrder(std::vector<std::pair<std::size_t, std::string>> lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ordered;
    ordered.reserve(lines.size());
    for (auto& [index, line] : lines) {
        ordered.push_back(std::move(line));
    }
    return ordered;
}

// The lines of what a way back left as it is, under their heading, the first so many named and
// the rest counted.
void AppendLeft(CString& strMessage, const std::vector<std::string>& left, const char* pszOne,
                const char* pszMany) {
    strMessage += left.size() == 1 ? pszOne : pszMany;
    for (std::size_t i = 0; i < left.size() && i < kNamedFailures; ++i) {
        strMessage += "\n";
        strMessage += CString(left[i]);
    }
    if (left.size() > kNamedFailures) {
        strMessage += "\n... and ";
        strMessage += Number(left.size() - kNamedFailures);
        strMessage += " more.";
    }
}

// The way back of one Undo: every file of the survey in the journal's order, with the run's
// road, the rename's question through the host when it fails.
class WayBack : public RunCounts {
public:
    WayBack(RunHost& host, const Survey& survey, journal::JournalFile* pJournal)
        : m_host(host), m_survey(survey), m_run(survey.run()), m_inHand{pJournal, {}},
          m_road(RoadOfRun(survey, m_inHand)),
          m_bFolds(CaseOfRecord(m_run.start.folderCase) == FolderCase::Insensitive) {
        m_op.pRoad = &m_road;
        m_op.strFolder = CString(m_run.start.folder);
    }

    int Attempted() const override { return m_nAttempted; }
    int Named() const override { return static_cast<int>(m_outcome.nBack); }

    Outcome Go() {
        RemoveMarks(m_survey);
        ShowBar();
        for (std::size_t i = 0; i < m_run.size(); ++i) {
            const FileState& state = m_survey.Files()[i];
            // A file under two names holds the name the run added until that name goes: in a
            // chain it is the old name of the file renamed before it.
            if (state.place == Place::RunsName || state.place == Place::Temporary ||
                state.place == Place::TwoNames) {
                m_pending.insert(PendingKey(state.current));
            }
        }
        std::vector<std::size_t> deferred;
        for (std::size_t i = 0; i < m_run.size(); ++i) {
            if (!Take(i, true)) {
                deferred.push_back(i);
            }
        }
        // Their old names were held by files of the run that have gone back since: the later
        // renames of the run first, as they were made.
        for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) {
            Take(*it, false);
        }
        for (const Note& note : m_survey.Notes()) {
            Leave(note.index, note.reason, {}, note.name);
        }
        HideBar();
        m_outcome.left = InOrder(std::move(m_left));
        return std::move(m_outcome);
    }

private:
    // The bar, the title's count and Esc, as a run has them.
    void ShowBar() {
        if (m_survey.Elsewhere() > 0) {
            m_host.ShowProgress(static_cast<int>(m_survey.Elsewhere()));
        }
        m_host.BeginRun(static_cast<int>(m_survey.Elsewhere()), RunKind::Undo);
        m_host.FollowCounts(this);
    }
    void HideBar() {
        m_host.FollowCounts(nullptr);
        m_host.EndRun();
        m_host.HideProgress();
    }

    void Leave(std::size_t i, Reason reason, std::string_view subject, std::string_view about) {
        m_left.emplace_back(i, LeftLine(reason, subject, about));
        m_outcome.nFailed += reason == Reason::CouldNotRename ? 1 : 0;
    }

    // Takes file i back; false, doing nothing, when bMayDefer and its old name is held by a
    // file of the run that has yet to go back.
    bool Take(std::size_t i, bool bMayDefer) {
        const FileState& state = m_survey.Files()[i];
        switch (state.place) {
        case Place::Old:
            return true;
        case Place::Left:
            Leave(i, state.reason, Subject(m_run, i, state.reason), state.current);
            return true;
        case Place::TwoNames:
            DropAddedName(i, std::string(state.current));
            m_pending.erase(PendingKey(state.current));
            return true;
        case Place::RunsName:
        case Place::Temporary:
            break;
        }
        return RenameBack(i, std::string(state.current), bMayDefer);
    }

    // A file the run left under its old name and a new one: the new name goes, where both are
    // still that one file; where only one is, the file is taken back from it.
    void DropAddedName(std::size_t i, const std::string& added) {
        if (m_outcome.bStopped) {
            ++m_outcome.nStopped;
            return;
        }
        const std::string oldName(m_run.File(i).oldName);
        if (m_survey.HasBothNames(i, oldName, added)) {
            if (RemoveEntry(m_survey.Fd(), added)) {
                Leave(i, Reason::CouldNotRename, added, {});
            }
        } else if (!m_survey.IsFileAt(i, oldName)) {
            RenameBack(i, added, false);
        }
    }

    bool RenameBack(std::size_t i, const std::string& current, bool bMayDefer) {
        const std::string oldName(m_run.File(i).oldName);
        if (m_outcome.bCancelled) {
            Leave(i, Reason::Cancelled, current, {});
            return true;
        }
        // Stopped by the user: the rest keep the run's names, for a later Undo.
        if (m_outcome.bStopped) {
            ++m_outcome.nStopped;
            m_pending.erase(PendingKey(current));
            return true;
        }
        // Checked again right before the rename: the survey is a moment old.
        if (!m_survey.IsFileAt(i, current)) {
            if (HasEntry(m_survey.Fd(), current)) {
                Leave(i, Reason::Replaced, current, {});
            } else {
                Leave(i, Reason::Gone, m_run.File(i).oldName, {});
            }
            m_pending.erase(PendingKey(current));
            return true;
        }
        // Its old name holds the very file too: a way back cut short between its link and its
        // unlink. The name the run gave it goes, as the link road would have taken it away.
        if (m_survey.HasBothNames(i, oldName, current)) {
            m_pending.erase(PendingKey(current));
            if (RemoveEntry(m_survey.Fd(), current)) {
                Leave(i, Reason::CouldNotRename, current, {});
            } else {
                ++m_outcome.nBack;
            }
            return true;
        }
        // Taken by another file: a name that differs only in case may be the file itself, on
        // a file system that ignores case, which the rename tells apart; so may a name that no
        // entry of the folder has (FUSE keeps a name looked up a moment ago for a while, across
        // processes), which the rename asks the file system about afresh.
        if (HasEntry(m_survey.Fd(), oldName) &&
            CString(oldName).CompareNoCase(CString(current)) != 0 && !m_survey.OldNameUnlisted(i)) {
            if (bMayDefer && m_pending.count(PendingKey(oldName)) != 0) {
                return false;
            }
            Leave(i, Reason::OldNameTaken, current, oldName);
            m_pending.erase(PendingKey(current));
            return true;
        }
        // The stop asked meanwhile comes before this file, which keeps the run's name.
        if (!m_host.AdvanceRun(1)) {
            m_outcome.bStopped = true;
            ++m_outcome.nStopped;
            m_pending.erase(PendingKey(current));
            return true;
        }
        ++m_nAttempted;
        m_op.strFrom = CString(current);
        m_op.strTo = CString(oldName);
        m_inHand.file = i;
        const AskedRename asked = RenameFileAsking(m_op, m_host);
        m_inHand.file.reset();
        const std::string& resultName = asked.outcome.name;
        const bool bRenamed = !asked.outcome.error;
        m_pending.erase(PendingKey(current));
        if (bRenamed && resultName == oldName) {
            ++m_outcome.nBack;
        } else if (bRenamed) {
            // Its old name was taken in the moment between the look and the rename.
            m_left.emplace_back(i, current + ": " + LeftText(Reason::OldNameTaken, oldName) +
                                       "; it is named " + resultName);
        } else {
            Leave(i, Reason::CouldNotRename, current, {});
        }
        m_outcome.bCancelled = asked.bCancelled;
        return true;
    }

    RunHost& m_host;
    const Survey& m_survey;
    const journal::Run& m_run;
    InHand m_inHand;
    RenameRoad m_road;
    FileRename m_op;
    // The names files of the run that are still to go back hold now, as the folder tells names
    // apart: on a folder that ignores case, BILL-2.JPG is held while bill-2.jpg has yet to go.
    std::string PendingKey(std::string_view name) const {
        return m_bFolds ? AsciiFolded(std::string(name)) : std::string(name);
    }
    const bool m_bFolds;
    std::unordered_set<std::string> m_pending;
    std::vector<std::pair<std::size_t, std::string>> m_left;
    Outcome m_outcome;
    int m_nAttempted = 0;
};

} // namespace

Outcome TakeBack(RunHost& host, const Survey& survey, journal::JournalFile* pJournal) {
    return WayBack(host, survey, pJournal).Go();
}

Settled Settle(const Survey& survey, journal::JournalFile* pJournal) {
    RemoveMarks(survey);
    const journal::Run& run = survey.run();
    InHand inHand{pJournal, {}};
    RenameRoad road = RoadOfRun(survey, inHand);
    Settled settled;
    std::vector<std::pair<std::size_t, std::string>> left;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const FileState& state = survey.Files()[i];
        const journal::FileView file = run.File(i);
        const std::string current(state.current);
        switch (state.place) {
        case Place::Temporary: {
            // To the name the run meant, where it is free: a name the run did not mean is no
            // settling, and the file stays under the run's mark for Undo to take back.
            const std::string wanted(file.wantedName);
            inHand.file = i;
            const std::error_code error =
                survey.IsFileAt(i, current)
                    ? road.RenameNoReplace(current, wanted).error
                    : std::make_error_code(std::errc::no_such_file_or_directory);
            inHand.file.reset();
            if (error == std::errc::file_exists) {
                left.emplace_back(i, LeftLine(Reason::NewNameTaken, current, wanted));
            } else if (error) {
                left.emplace_back(i, LeftLine(Reason::CouldNotRename, current, {}));
            }
            ++settled.nRenamed;
            break;
        }
        case Place::TwoNames:
            if (survey.HasBothNames(i, std::string(file.oldName), current)) {
                RemoveEntry(survey.Fd(), std::string(file.oldName));
            }
            ++settled.nRenamed;
            break;
        case Place::RunsName:
            ++settled.nRenamed;
            break;
        case Place::Left:
            left.emplace_back(i,
                              LeftLine(state.reason, Subject(run, i, state.reason), state.current));
            break;
        case Place::Old:
            break;
        }
    }
    for (const Note& note : survey.Notes()) {
        left.emplace_back(note.index, LeftLine(note.reason, {}, note.name));
    }
    settled.left = InOrder(std::move(left));
    return settled;
}

CString SettledText(const Settled& settled, const std::string& folder) {
    if (settled.left.empty()) {
        return {};
    }
    CString strMessage = "The last rename in ";
    strMessage += CString(folder);
    strMessage += " is kept as it stopped; Undo can still take it back.";
    AppendLeft(strMessage, settled.left,
               "\nThis one is left as it is:", "\nThese are left as they are:");
    return strMessage;
}

CString OutcomeText(const Outcome& outcome, const std::string& folder) {
    CString strMessage = Files(outcome.nBack);
    strMessage +=
        outcome.nBack == 1 ? " got its old name back in " : " got their old names back in ";
    strMessage += CString(folder);
    strMessage += ".";
    if (outcome.bStopped) {
        strMessage += "\nUndo was stopped: ";
        strMessage += Files(outcome.nStopped);
        strMessage += outcome.nStopped == 1 ? " keeps its new name" : " keep their new names";
        strMessage += ", and Undo can take them back.";
    }
    if (!outcome.left.empty()) {
        AppendLeft(strMessage, outcome.left, "\nThis one could not:", "\nThese could not:");
    }
    return strMessage;
}

} // namespace tolvane::undo

// --- Undo and the recovery, with what they ask and tell ----------------------------------------

namespace tolvane::undo {

namespace {

// Tells the user of a journal that cannot be trusted; a damaged one is put aside first, so that
// it is told once and its bytes stay for whoever wants to look.
void TellUntrusted(RunHost& host, const std::string& path, journal::Status status,
                   const std::string& why, const CString& strBefore = {}) {
    std::string aside;
    if (status == journal::Status::Damaged && journal::PutAside(path, &aside)) {
        aside.clear();
    }
    host.Tell(strBefore + UntrustedJournalText(path, status, why, aside));
}

// What a look through the journals found.
enum class Found {
    Journal,           // the journal looked for
    None,              // there is none (no journal at all)
    AllUndone,         // none, and every journal looked at is undone
    Untrusted,         // the search ended at a journal that cannot be trusted
    BeforeUnjournaled, // the one looked for is older than a run that could not be journaled
};

struct FoundJournal {
    Found what = Found::None;
    std::string path;
    journal::SummaryResult summary;
    // A journal newer than the mark of an unjournaled run was looked at (BeforeUnjournaled), or
    // one older than the mark lies behind the journal found (Journal): no Undo reaches it.
    bool bPastUnjournaled = false;
};

// Which journal a look is for, and what it does with one it cannot trust on the way: Undo stops
// there (its newest run cannot be told), the recovery tells of it and looks on.
struct JournalSearch {
    bool (*wanted)(const journal::Summary& summary);
    bool bLookPastUntrusted;
};

bool IsNotUndone(const journal::Summary& summary) {
    return !summary.undone;
}

// A run cut short whose way back the user left half way is not asked about again: Undo goes on
// with it.
bool IsCutShort(const journal::Summary& summary) {
    return summary.end == journal::End::None && !summary.undone &&
           summary.wayBack == journal::WayBackState::None;
}

bool IsWayBackCutShort(const journal::Summary& summary) {
    return summary.wayBack == journal::WayBackState::Begun && !summary.undone;
}

constexpr JournalSearch kNewestNotUndone{IsNotUndone, false};
constexpr JournalSearch kCutShort{IsCutShort, true};

// The journals' summaries, newest first, up to the first the search wants, past those at the
// paths in passed. pHost, where given, is told of the untrusted journals the search looks past.
FoundJournal FindJournal(const JournalSearch& search, RunHost* pHost,
                         const std::vector<std::string>& passed = {}) {
    bool bAnyUndone = false;
    bool bAnyNewer = false;
    // A run that renamed without a journal may have renamed the files of the runs before it
    // again: none of those is offered, by the evidence of the mark it left.
    const std::optional<std::int64_t> since = journal::UnjournaledSince();
    const std::vector<journal::JournalEntry> entries = journal::ListJournals();
    const auto isBehind = [&](const journal::JournalEntry& entry) {
        return since && entry.startNs <= *since;
    };
    for (const journal::JournalEntry& entry : entries) {
        if (std::find(passed.begin(), passed.end(), entry.path) != passed.end()) {
            bAnyNewer = true;
            continue;
        }
        if (isBehind(entry)) {
            FoundJournal behind;
            behind.what = Found::BeforeUnjournaled;
            behind.bPastUnjournaled = bAnyNewer;
            return behind;
        }
        bAnyNewer = true;
        journal::SummaryResult summary = journal::ReadSummary(entry.path);
        if (summary.status == journal::Status::Missing) {
            continue; // gone since the folder was read
        }
        const bool bOk = summary.status == journal::Status::Ok;
        if (!bOk && search.bLookPastUntrusted) {
            if (pHost) {
                TellUntrusted(*pHost, entry.path, summary.status, summary.error.words);
            }
            continue;
        }
        if (bOk && !search.wanted(summary.summary)) {
            bAnyUndone = bAnyUndone || summary.summary.undone;
            continue;
        }
        return FoundJournal{bOk ? Found::Journal : Found::Untrusted, entry.path, std::move(summary),
                            std::any_of(entries.begin(), entries.end(), isBehind)};
    }
    FoundJournal none;
    none.what = bAnyUndone ? Found::AllUndone : Found::None;
    return none;
}

// Opens the journal found for the way back and reads it whole; false, after telling the user,
// when it cannot be trusted after all.
bool OpenTrusted(RunHost& host, const std::string& path, journal::JournalFile& journalFile,
                 journal::ReadResult* pRead, const CString& strBefore = {}) {
    *pRead = journalFile.Open(path);
    if (pRead->status != journal::Status::Ok) {
        TellUntrusted(host, path, pRead->status, pRead->error.words, strBefore);
        return false;
    }
    return true;
}

// Takes the run back and records so in its journal, unless the user stopped it half way. The
// journal says first that a way back began, so that one a kill cuts short is known at the next
// start, and names each reservation it makes before making it.
void UndoSurveyed(RunHost& host, const Survey& survey, journal::JournalFile& journalFile) {
    // A journal that cannot take the record is one the undone record will not reach either: the
    // way back goes on as it would have without it, and its end says why.
    (void)journalFile.AppendWayBack(journal::WayBackState::Begun);
    Outcome outcome = TakeBack(host, survey, &journalFile);
    // Cancelled in an error box, stopped, or a file whose rename back failed: the rest can still
    // be undone later, and the start does not ask about it. The run is undone only once every
    // file that can be taken back has been.
    if (outcome.bCancelled || outcome.bStopped || outcome.nFailed != 0) {
        (void)journalFile.AppendWayBack(journal::WayBackState::Left);
    } else if (journalFile.AppendUndone(static_cast<std::uint32_t>(outcome.nBack),
                                        static_cast<std::uint32_t>(outcome.left.size()))) {
        // The files are back all the same; without the record Undo would be offered again,
        // and would find nothing left to do but what failed.
        outcome.left.push_back("(" + journalFile.LastError().words + ")");
    }
    host.Tell(OutcomeText(outcome, survey.run().start.folder));
}

// A file the question names as an example of what Undo does: the first the run gave a name of
// its own, its name now and its old one; empty when there is none.
std::pair<std::string, std::string> ExampleOf(const Survey& survey) {
    for (std::size_t i = 0; i < survey.Files().size(); ++i) {
        const FileState& state = survey.Files()[i];
        if (state.place == Place::RunsName) {
            return {std::string(state.current), std::string(survey.run().File(i).oldName)};
        }
    }
    return {};
}

// The look at the folder before the question, shown and stoppable as a run is: the bar over
// the journal's files, the count in the title, Esc.
class WatchedLook : public RunCounts {
public:
    WatchedLook(RunHost& host, std::size_t nFiles) : m_host(host) {
        m_host.ShowProgress(static_cast<int>(nFiles));
        m_host.BeginRun(static_cast<int>(nFiles), RunKind::UndoLook);
        m_host.FollowCounts(this);
    }
    ~WatchedLook() {
        m_host.FollowCounts(nullptr);
        m_host.EndRun();
        m_host.HideProgress();
    }
    WatchedLook(const WatchedLook&) = delete;
    WatchedLook& operator=(const WatchedLook&) = delete;

    int Attempted() const override { return static_cast<int>(m_nLooked); }
    int Named() const override { return 0; }
    SurveyTurn Turn() {
        return [this](std::size_t nLooked) {
            m_nLooked = nLooked;
            return m_host.AdvanceRun(1);
        };
    }

private:
    RunHost& m_host;
    std::size_t m_nLooked = 0;
};

// Undo, under the lock of the runs: the newest run not undone, past those whose folder cannot be
// used now (each told in a line before what is said next, and still offered for when it can).
void UndoNewest(RunHost& host) {
    std::vector<std::string> passed;
    CString strPassed;
    for (;;) {
        const FoundJournal found = FindJournal(kNewestNotUndone, nullptr, passed);
        switch (found.what) {
        case Found::None:
            host.Tell(passed.empty() ? CString(kNothingToUndoText)
                                     : strPassed + kNoEarlierToUndoText);
            return;
        case Found::AllUndone:
            host.Tell(strPassed + kAllUndoneText);
            return;
        case Found::Untrusted:
            TellUntrusted(host, found.path, found.summary.status, found.summary.error.words,
                          strPassed);
            return;
        case Found::BeforeUnjournaled:
            host.Tell(strPassed +
                      (found.bPastUnjournaled ? kEarlierUnjournaledText : kUnjournaledText));
            return;
        case Found::Journal:
            break;
        }
        journal::JournalFile journalFile;
        journal::ReadResult read;
        if (!OpenTrusted(host, found.path, journalFile, &read, strPassed)) {
            return;
        }
        const journal::Start& start = read.run.start;
        std::optional<Survey> survey;
        {
            WatchedLook look(host, read.run.size());
            survey.emplace(read.run, look.Turn());
        }
        if (survey->Stopped()) {
            host.Tell(strPassed + kUndoStoppedBeforeText);
            return;
        }
        if (const Status& problem = survey->FolderStatus()) {
            strPassed += PassedOverText(start.startNs, start.folder, problem.Words());
            passed.push_back(found.path);
            continue;
        }
        const auto [now, old] = ExampleOf(*survey);
        if (host.AskYesNo(strPassed + UndoQuestionText(start.folder, survey->Elsewhere(),
                                                       start.startNs, now, old,
                                                       found.bPastUnjournaled))) {
            UndoSurveyed(host, *survey, journalFile);
        }
        return;
    }
}

// The question about a way back that a kill cut short, and its finish on Yes; No keeps what it
// did (Undo still offers the run) and the start asks no more about it, nor about the run. False
// when there is none: the newest journal not undone holds no way back begun and left unfinished.
bool FinishWayBack(RunHost& host) {
    const FoundJournal newest = FindJournal(kNewestNotUndone, nullptr);
    if (newest.what != Found::Journal || !IsWayBackCutShort(newest.summary.summary)) {
        return false;
    }
    journal::JournalFile journalFile;
    journal::ReadResult read;
    if (!OpenTrusted(host, newest.path, journalFile, &read)) {
        return true;
    }
    const HostWait wait(host);
    const Survey survey(read.run);
    if (const Status& problem = survey.FolderStatus()) {
        host.Tell(UndoCutShortCannotFinishText(problem.Words()));
        (void)journalFile.AppendWayBack(journal::WayBackState::Left);
        return true;
    }
    if (host.AskYesNo(UndoCutShortQuestionText(read.run.start.folder, survey.Elsewhere()))) {
        UndoSurveyed(host, survey, journalFile);
        return true;
    }
    // No end record for a run cut short: the mark its way back may have left stays open for the
    // Undo that goes on with it.
    (void)journalFile.AppendWayBack(journal::WayBackState::Left);
    return true;
}

} // namespace

bool CanUndoLastRun() {
    if (LastRunWentUnjournaled()) {
        return false;
    }
    const FoundJournal found = FindJournal(kNewestNotUndone, nullptr);
    if (found.what != Found::Journal) {
        return false;
    }
    // A run without its end while someone holds the lock is a run still going on.
    return !(found.summary.summary.end == journal::End::None && journal::IsLockTakenNow());
}

void UndoLastRun(RunHost& host) {
    if (LastRunWentUnjournaled()) {
        host.Tell(kUnjournaledText);
        return;
    }
    const HostWait wait(host);
    // From the survey, before the question, to the last record. A state folder that cannot be
    // had holds no journal to take back; the look below says so.
    journal::RunLock lock;
    if (lock.LastError().code == journal::JournalError::Busy) {
        host.Tell(kBusyText);
        return;
    }
    UndoNewest(host);
}

void RecoverCutShortRun(RunHost& host) {
    // Held by another window: its run is going on, and its journal is no business of ours.
    journal::RunLock lock;
    if (!lock.IsHeld()) {
        return;
    }
    if (FinishWayBack(host)) {
        return;
    }
    const FoundJournal found = FindJournal(kCutShort, &host);
    if (found.what != Found::Journal) {
        return;
    }
    journal::JournalFile journalFile;
    journal::ReadResult read;
    if (!OpenTrusted(host, found.path, journalFile, &read)) {
        return;
    }
    const journal::Run& run = read.run;
    const HostWait wait(host);
    const Survey survey(run);
    if (const Status& problem = survey.FolderStatus()) {
        host.Tell(CutShortCannotUndoText(problem.Words()));
        journalFile.AppendEnd(journal::End::CutShort, 0);
        return;
    }
    if (host.AskYesNo(
            CutShortQuestionText(run.start.folder, survey.Elsewhere(), run.start.total))) {
        UndoSurveyed(host, survey, journalFile);
        return;
    }
    // Kept for the Undo entry: what the evidence proves is settled, the rest stays, and what is
    // left as it is is told.
    const Settled settled = Settle(survey, &journalFile);
    journalFile.AppendEnd(journal::End::CutShort, static_cast<std::uint32_t>(settled.nRenamed));
    const CString strLeft = SettledText(settled, run.start.folder);
    if (!strLeft.IsEmpty()) {
        host.Tell(strLeft);
    }
}

} // namespace tolvane::undo
