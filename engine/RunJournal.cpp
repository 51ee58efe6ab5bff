#include "engine/RunJournal.h"

#include "engine/FileRename.h"
#include "engine/JournalWords.h"
#include "engine/RunHost.h"
#include "platform/files/Clock.h"
#include "platform/files/FolderListing.h"
#include "platform/files/OpenedFolder.h"
#include "platform/files/Process.h"
#include "platform/files/journal/Token.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace tolvane {

namespace {

// Set by the end of every run that renamed something: the state folder in which the last such
// run could not be journaled, or empty when it was (see LastRunWentUnjournaled).
std::string g_unjournaledIn;

// The name the file system stores for a wanted name (a trailing dot is dropped), copied only
// where it differs.
std::string_view StoredWanted(std::string_view wanted, std::string* pStored) {
    if (wanted.empty() || wanted.back() != '.') {
        return wanted;
    }
    *pStored = StoredName(std::string(wanted));
    return *pStored;
}

// How the file of a rename came out of it, from the road's outcome, and the name the file has
// now (empty for Failed and Same).
journal::Outcome OutcomeOf(const std::string& from, const RenameOutcome& outcome,
                           std::string_view* pName) {
    const std::string& result = outcome.name;
    *pName = {};
    if (!outcome.error) {
        if (result == from) {
            return journal::Outcome::Same;
        }
        *pName = result;
        return journal::Outcome::Renamed;
    }
    if (result != from) {
        *pName = result; // a case change that could not go back from its temporary name
        return journal::Outcome::Stranded;
    }
    // A road that links first may have been unable to take either name away: it says which
    // second name the file has, the wanted one or a numbered one.
    if (outcome.left.what == LeftBehind::TwoNames) {
        *pName = outcome.left.secondName;
        return journal::Outcome::TwoNames;
    }
    return journal::Outcome::Failed;
}

bool ChangesName(journal::Outcome outcome) {
    return outcome == journal::Outcome::Renamed || outcome == journal::Outcome::Stranded ||
           outcome == journal::Outcome::TwoNames;
}

bool HasNewName(journal::Outcome outcome) {
    return outcome == journal::Outcome::Renamed || outcome == journal::Outcome::Same;
}

} // namespace

std::vector<std::string> TokensOfJournals() {
    std::vector<std::string> tokens;
    for (const journal::JournalEntry& entry : journal::ListJournals()) {
        const journal::SummaryResult summary = journal::ReadSummary(entry.path);
        if (summary.status == journal::Status::Ok) {
            tokens.push_back(summary.summary.start.token);
        }
    }
    return tokens;
}

RunStart::RunStart() : m_token(journal::NewRunToken()) {
    if (m_lock.IsHeld()) {
        m_journaledTokens = TokensOfJournals();
    }
}

bool LastRunWentUnjournaled() {
    return !g_unjournaledIn.empty() && g_unjournaledIn == journal::StateFolder();
}

journal::FolderCaseRecord RecordOf(FolderCase folderCase) {
    switch (folderCase) {
    case FolderCase::Sensitive:
        return journal::FolderCaseRecord::Sensitive;
    case FolderCase::Insensitive:
        return journal::FolderCaseRecord::Insensitive;
    case FolderCase::Unknown:
        break;
    }
    return journal::FolderCaseRecord::Unknown;
}

FolderCase CaseOfRecord(journal::FolderCaseRecord record) {
    switch (record) {
    case journal::FolderCaseRecord::Sensitive:
        return FolderCase::Sensitive;
    case journal::FolderCaseRecord::Insensitive:
        return FolderCase::Insensitive;
    case journal::FolderCaseRecord::Unknown:
        break;
    }
    return FolderCase::Unknown;
}

JournaledPass::JournaledPass(const FolderListing& listing, const CString& strShownFolder,
                             int nCount, const RunStart& run, FolderCase folderCase,
                             std::vector<std::uint32_t> renameOrder, RunHost& host)
    : m_listing(listing), m_host(host), m_bOrdered(!renameOrder.empty()),
      m_road(MakeRenameRoad(listing.GetDirFd(), RoadRun{run.Token(), folderCase})) {
    const int dirFd = listing.GetDirFd();
    m_op.pRoad = &m_road;
    m_op.strFolder = strShownFolder;
    m_op.pCollisions = &m_collisions;
    if (journal::IsEnabled()) {
        StartJournal(dirFd, nCount, run, folderCase, std::move(renameOrder));
        m_road.SetMarkAheadHook([this](const std::string& name) { WriteMarkAhead(name); });
    }
}

JournaledPass::~JournaledPass() {
    if (!m_bEnded) {
        End(journal::End::Aborted);
    }
}

std::optional<bool> JournaledPass::CanUndo() const {
    // A run that renamed nothing left the journals as they were.
    if (m_nChanged == 0) {
        return std::nullopt;
    }
    return m_bJournal && m_bWrote;
}

void JournaledPass::StartJournal(int dirFd, int nCount, const RunStart& run, FolderCase folderCase,
                                 std::vector<std::uint32_t> renameOrder) {
    if (!run.Lock().IsHeld()) {
        GiveUpJournal(run.Lock().LastError().words);
        return;
    }
    journal::Start start;
    FileIdentity folder;
    if (PathOfOpenFolder(dirFd, &start.folder) || IdentityOf(dirFd, &folder)) {
        GiveUpJournal("the folder's place on disk cannot be told");
        return;
    }
    start.user = ThisUserId();
    start.pid = static_cast<std::uint32_t>(ThisProcessId());
    // Taken before the first rename: no file born later can be one of the run's.
    start.startNs = NowNanoseconds();
    start.folderDevice = folder.device;
    start.folderInode = folder.inode;
    start.total = static_cast<std::uint32_t>(nCount);
    start.token = run.Token();
    start.folderCase = RecordOf(folderCase);
    if (m_writer.Begin(start, run.Lock())) {
        GiveUpJournal(m_writer.LastError().words);
        return;
    }
    m_bJournal = true;
    m_identities.emplace(m_listing, std::min(kLargestBatch, static_cast<size_t>(nCount)),
                         std::move(renameOrder));
    m_nBatch = kFirstBatch;
    m_held.reserve(kFirstBatch);
}

std::string_view JournaledPass::FromOf(const Held& held) const {
    return m_listing.GetName(static_cast<int>(held.nIndex));
}

std::string_view JournaledPass::WantedOf(size_t i) const {
    const size_t begin = i == 0 ? 0 : m_held[i - 1].nWantedEnd;
    return std::string_view(m_wanted).substr(begin, m_held[i].nWantedEnd - begin);
}

bool JournaledPass::IsBatchFull() const {
    return m_held.size() >= m_nBatch ||
           m_held.size() * sizeof(Held) + m_wanted.size() >= kLargestBatchBytes;
}

void JournaledPass::GiveUpJournal(const std::string& why) {
    // Said once a run; the renames go on as they would without a journal.
    m_bJournal = false;
    m_bGaveUp = true;
    m_identities.reset();
    m_nBatch = 1;
    m_host.Tell(UnjournaledRunText(why));
}

void JournaledPass::WriteMarkAhead(const std::string& name) {
    if (!m_bJournal || !m_bInHandJournaled) {
        return;
    }
    // The file in hand is the one after those whose results are gathered; those go first, so
    // that the mark comes between whole records.
    const std::uint32_t inHand = m_results.First() + m_results.size();
    if (!m_results.empty()) {
        if (m_writer.WriteResults(m_results)) {
            GiveUpJournal(m_writer.LastError().words);
            return;
        }
        m_results.clear(inHand);
    }
    const tolvane::Status written = m_writer.WriteMark(
        journal::Mark{inHand, journal::MarkKind::Reservation, name, NowNanoseconds()});
    // A journal that holds as many marks as it may goes on without this one: the reservation
    // still carries its line.
    if (written && written.code != std::errc::file_too_large) {
        GiveUpJournal(m_writer.LastError().words);
    }
}

void JournaledPass::Step() {
    ++m_nSteps;
}

bool JournaledPass::Rename(int nIndex, const CString& strTo, int nNumber) {
    assert(!m_bEnded && "no rename is handed over once the run has ended");
    m_wanted += strTo.str();
    m_held.push_back(Held{static_cast<std::uint32_t>(nIndex), nNumber,
                          static_cast<std::uint32_t>(m_nSteps), 0,
                          static_cast<std::uint32_t>(m_wanted.size())});
    m_nSteps = 0;
    return !IsBatchFull() || CarryOut();
}

void JournaledPass::WriteAhead() {
    // Each file as it is right now, just before its batch goes to disk. A file that cannot be
    // looked at is not journaled; its rename fails as well, or it is a file that came after the
    // listing and would not be found again.
    assert(m_identities && "a journaled run takes its files' identities ahead");
    m_batch.clear();
    for (size_t i = 0; i < m_held.size(); ++i) {
        // A large batch takes a while to look at, on a slow disk seconds: the bar gets its turns
        // to be drawn meanwhile, and the user may stop the run. The files looked at so far make
        // the batch; the rest are left out of the journal and keep their names.
        if (!m_host.AdvanceRun(0)) {
            m_bStopped = true;
            break;
        }
        Held& held = m_held[i];
        const std::string_view from = FromOf(held);
        FileIdentity identity;
        // The listing's names end in a zero byte.
        const int nPosition =
            m_bOrdered ? static_cast<int>(m_nFirstHeldPosition + i) : static_cast<int>(held.nIndex);
        held.bJournaled = !m_identities->Take(nPosition, &identity) &&
                          m_batch.Add(identity, from, StoredWanted(WantedOf(i), &m_stored));
        // A large batch goes to disk as it is made, once the journal has its name.
        if (m_batch.GatheredBytes() >= kRecordPartBytes && m_writer.IsWriting() &&
            m_writer.WriteBatchPart(m_batch)) {
            GiveUpJournal(m_writer.LastError().words);
            return;
        }
    }
    if (m_batch.empty()) {
        return;
    }
    const std::uint32_t first = m_writer.FilesWritten();
    if (m_writer.WriteBatch(m_batch)) {
        GiveUpJournal(m_writer.LastError().words);
        return;
    }
    m_bWrote = true;
    m_results.clear(first);
}

void JournaledPass::RecordResult(const RenameOutcome& renamed, bool bJournaled) {
    std::string_view name;
    const journal::Outcome outcome = OutcomeOf(m_op.strFrom.str(), renamed, &name);
    m_nChanged += ChangesName(outcome) ? 1 : 0;
    m_nNamed += HasNewName(outcome) ? 1 : 0;
    if (m_bJournal && bJournaled) {
        AddResult(outcome, name);
    }
}

void JournaledPass::AddResult(journal::Outcome outcome, std::string_view name) {
    // Every journaled file gets its place in the record, so that the results stay in step
    // with the batch; a name that cannot be recorded leaves the file's result to be looked for.
    if (!m_results.Add(outcome, name)) {
        m_results.Add(journal::Outcome::Failed, {});
    }
    // The results of a large batch go to disk as they are made.
    if (m_results.GatheredBytes() >= kRecordPartBytes && m_writer.WriteResultsPart(m_results)) {
        GiveUpJournal(m_writer.LastError().words);
    }
}

void JournaledPass::WriteResults() {
    if (m_bJournal && !m_results.empty() && m_writer.WriteResults(m_results)) {
        GiveUpJournal(m_writer.LastError().words);
    }
    m_results.clear(m_writer.FilesWritten());
}

void JournaledPass::ReleaseHeld() {
    m_nFirstHeldPosition += m_held.size();
    m_held.clear();
    m_wanted.clear();
}

bool JournaledPass::CarryOut() {
    if (m_bJournal && !m_held.empty()) {
        WriteAhead();
    }
    for (size_t i = 0; i < m_held.size(); ++i) {
        const Held& held = m_held[i];
        if (!m_bStopped && held.nSteps != 0 && !m_host.AdvanceRun(static_cast<int>(held.nSteps))) {
            m_bStopped = true;
        }
        if (m_bStopped) {
            // The file in hand when the user asked was the last one renamed.
            if (m_nAttempted != 0) {
                m_cancelled = CancelledRename{m_op.strFrom, m_nLastNumber};
            }
            EndBefore(i, journal::End::Stopped);
            return false;
        }
        // Assigned in place: the names' room is reused from file to file.
        const std::string_view wanted = WantedOf(i);
        m_op.strFrom.str().assign(FromOf(held));
        m_op.strTo.str().assign(wanted);
        m_bInHandJournaled = held.bJournaled != 0;
        const AskedRename asked = RenameFileAsking(m_op, m_host);
        m_bInHandJournaled = false;
        ++m_nAttempted;
        m_nLastNumber = held.nNumber;
        RecordResult(asked.outcome, held.bJournaled != 0);
        if (asked.bCancelled) {
            m_cancelled = CancelledRename{m_op.strFrom, held.nNumber};
            EndBefore(i + 1, journal::End::Aborted);
            return false;
        }
    }
    ReleaseHeld();
    WriteResults();
    if (m_bJournal && m_nBatch < kLargestBatch) {
        m_nBatch = std::min(m_nBatch * kGrowth, kLargestBatch);
        m_held.reserve(m_nBatch);
    }
    return true;
}

void JournaledPass::EndBefore(size_t nFirst, journal::End how) {
    // The renames held back from nFirst on were never tried: those files kept their names.
    for (size_t j = nFirst; j < m_held.size(); ++j) {
        if (m_bJournal && m_held[j].bJournaled) {
            AddResult(journal::Outcome::Failed, {});
        }
    }
    ReleaseHeld();
    WriteResults();
    End(how);
}

bool JournaledPass::Finish() {
    if (!CarryOut()) {
        return false;
    }
    if (m_nSteps != 0) {
        // Every file has had its rename: a stop asked now comes too late to change anything.
        (void)m_host.AdvanceRun(m_nSteps);
        m_nSteps = 0;
    }
    End(journal::End::Complete);
    return true;
}

void JournaledPass::End(journal::End how) {
    m_bEnded = true;
    if (m_bJournal && m_writer.IsWriting()) {
        if (m_nChanged == 0) {
            // A run that renamed nothing displaces no journal of an earlier run.
            m_writer.Discard();
            m_bWrote = false;
        } else if (m_writer.WriteEnd(how, m_nAttempted)) {
            GiveUpJournal(m_writer.LastError().words);
        }
    }
    if (m_nChanged != 0) {
        const bool bJournaled = m_bJournal && m_bWrote;
        g_unjournaledIn = bJournaled ? std::string() : journal::StateFolder();
        // For the windows of later processes too; where even the mark cannot be made, this
        // process alone knows.
        if (!bJournaled && journal::IsEnabled()) {
            (void)journal::MarkUnjournaled(NowNanoseconds());
        }
    }
}

} // namespace tolvane
