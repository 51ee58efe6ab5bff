#include "engine/RunJournal.h"

#include "engine/JournalWords.h"
#include "platform/MessageBox.h"
#include "platform/files/Clock.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/FolderListing.h"
#include "platform/files/OpenedFolder.h"
#include "platform/files/Process.h"

#include <algorithm>
#include <utility>

namespace tolvane {

JournaledPass::JournaledPass(int dirFd, const CString& strShownFolder, int nCount,
                             std::function<void(int nSteps)> advance)
    : m_advance(std::move(advance)), m_road(MakeRoadForFolder(dirFd, std::string())) {
    m_op.pRoad = &m_road;
    m_op.strFolder = strShownFolder;
    m_op.pCollisions = &m_collisions;
    if (journal::IsEnabled()) {
        StartJournal(dirFd, nCount);
    }
}

JournaledPass::~JournaledPass() {
    if (!m_bEnded) {
        End(journal::End::Aborted);
    }
}

std::optional<bool> JournaledPass::CanUndo() const {
    // A run that renamed nothing left the journal of the one before as it was.
    if (!m_bWrote && !m_bGaveUp) {
        return std::nullopt;
    }
    return m_bJournal && m_bWrote;
}

void JournaledPass::StartJournal(int dirFd, int nCount) {
    journal::Run start;
    FileIdentity folder;
    if (PathOfOpenFolder(dirFd, &start.folder) || IdentityOf(dirFd, &folder)) {
        GiveUpJournal("the folder's place on disk cannot be told");
        return;
    }
    start.user = ThisUserId();
    start.pid = static_cast<std::uint32_t>(ThisProcessId());
    // Taken before the first rename: no file born later can be one of the run's.
    start.startTime = NowNanoseconds();
    start.folderDevice = folder.device;
    start.folderInode = folder.inode;
    start.total = static_cast<std::uint32_t>(nCount);
    m_writer.Begin(start);
    m_bJournal = true;
    m_nBatch = kFirstBatch;
    m_held.reserve(kFirstBatch);
}

void JournaledPass::GiveUpJournal(const std::string& why) {
    // Said once a run; the renames go on as they would without a journal.
    m_bJournal = false;
    m_bGaveUp = true;
    m_nBatch = 1;
    CString strMessage = "Undo will not be available for this rename: ";
    strMessage += CString(why);
    strMessage += ".";
    AfxMessageBox(strMessage, MB_OK);
}

void JournaledPass::Step() {
    ++m_nSteps;
}

bool JournaledPass::Rename(const FolderEntry& entry, const CString& strTo, int nNumber) {
    m_held.push_back(Held{entry.cFileName, strTo, nNumber, m_nSteps});
    m_nSteps = 0;
    if (m_bJournal) {
        m_batch.Add(entry.nInode, entry.cFileName.str(), strTo.str());
    }
    return m_held.size() < m_nBatch || CarryOut();
}

bool JournaledPass::CarryOut() {
    if (m_bJournal && m_batch.size() != 0) {
        if (m_writer.WriteBatch(m_batch)) {
            GiveUpJournal(WriterWhy(m_writer));
        } else {
            m_bWrote = true;
        }
    }
    m_batch.clear();
    for (const Held& held : m_held) {
        if (held.nSteps != 0) {
            m_advance(held.nSteps);
        }
        m_op.strFrom = held.strFrom;
        m_op.strTo = held.strTo;
        ShellRenameFile(&m_op); // sets the results afresh for each file
        ++m_nAttempted;
        if (m_op.bAnyOperationsAborted) {
            m_cancelled = CancelledRename{held.strFrom, held.nNumber};
            m_held.clear();
            End(journal::End::Aborted);
            return false;
        }
    }
    m_held.clear();
    if (m_bJournal && m_nBatch < kLargestBatch) {
        m_nBatch = std::min(m_nBatch * kGrowth, kLargestBatch);
        m_held.reserve(m_nBatch);
    }
    return true;
}

bool JournaledPass::Finish() {
    if (!CarryOut()) {
        return false;
    }
    if (m_nSteps != 0) {
        m_advance(m_nSteps);
        m_nSteps = 0;
    }
    End(journal::End::Complete);
    return true;
}

void JournaledPass::End(journal::End how) {
    m_bEnded = true;
    if (m_bJournal && m_writer.IsWriting() && m_writer.WriteEnd(how, m_nAttempted)) {
        GiveUpJournal(WriterWhy(m_writer));
    }
}

} // namespace tolvane
