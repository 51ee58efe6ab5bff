#include "engine/RunJournal.h"

#include "engine/RenameDlg.h"
#include "platform/MessageBox.h"
#include "platform/files/FolderListing.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

// The absolute path of an open folder, as the system knows it now; empty when it cannot say.
std::string PathOfOpenFolder(int dirFd) {
    std::string link = "/proc/self/fd/" + std::to_string(dirFd);
    std::string path(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size() || path[0] != '/') {
        return {};
    }
    path.resize(static_cast<size_t>(n));
    // A folder removed while open is named "... (deleted)": no path to find it by later.
    struct stat byPath;
    struct stat byFd;
    if (::stat(path.c_str(), &byPath) != 0 || ::fstat(dirFd, &byFd) != 0 ||
        byPath.st_dev != byFd.st_dev || byPath.st_ino != byFd.st_ino) {
        return {};
    }
    return path;
}

} // namespace

JournaledPass::JournaledPass(CRenameDlg& dlg, int dirFd, int nCount)
    : m_dlg(dlg), m_road(MakeRenameRoad(dirFd)) {
    m_op.pRoad = &m_road;
    m_op.strFolder = dlg.m_strFolder;
    m_op.pCollisions = &m_collisions;
    if (journal::IsEnabled()) {
        StartJournal(dirFd, nCount);
    }
}

JournaledPass::~JournaledPass() {
    if (!m_bEnded) {
        End(journal::End::Aborted);
    }
    // A run that renamed nothing left the journal of the one before as it was.
    if (m_bWrote || m_bGaveUp) {
        m_dlg.UpdateUndoMenuEntry(m_bJournal && m_bWrote ? TRUE : FALSE);
    }
}

void JournaledPass::StartJournal(int dirFd, int nCount) {
    journal::Run start;
    struct stat st;
    start.folder = PathOfOpenFolder(dirFd);
    if (start.folder.empty() || ::fstat(dirFd, &st) != 0) {
        GiveUpJournal("the folder's place on disk cannot be told");
        return;
    }
    start.user = static_cast<std::uint32_t>(::geteuid());
    start.pid = static_cast<std::uint32_t>(::getpid());
    // Taken before the first rename: no file born later can be one of the run's.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    start.startTime = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    start.folderDevice = static_cast<std::uint64_t>(st.st_dev);
    start.folderInode = static_cast<std::uint64_t>(st.st_ino);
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

bool JournaledPass::Rename(const FolderEntry& entry, const CString& strTo) {
    m_held.push_back(Held{entry.cFileName, strTo, m_dlg.m_nNextNumber, m_nSteps});
    m_nSteps = 0;
    if (m_bJournal) {
        m_batch.Add(entry.nInode, entry.cFileName.str(), strTo.str());
    }
    return m_held.size() < m_nBatch || CarryOut();
}

bool JournaledPass::CarryOut() {
    if (m_bJournal && m_batch.size() != 0) {
        if (m_writer.WriteBatch(m_batch)) {
            m_bWrote = true;
        } else {
            GiveUpJournal(m_writer.Error());
        }
    }
    m_batch.clear();
    for (const Held& held : m_held) {
        if (held.nSteps != 0) {
            m_dlg.m_progress.OffsetPos(held.nSteps);
        }
        m_op.strFrom = held.strFrom;
        m_op.strTo = held.strTo;
        ShellRenameFile(&m_op); // sets the results afresh for each file
        ++m_nAttempted;
        if (m_op.bAnyOperationsAborted) {
            m_bCancelled = true;
            m_nCancelledNumber = held.nNumber;
            m_strCancelledName = held.strFrom;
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

void JournaledPass::SetFieldsAfterCancel() {
    if (!m_bCancelled) {
        return;
    }
    m_dlg.m_nNextNumber = m_nCancelledNumber + 1;
    CString strExtension;
    int nBaseLength = 0;
    CRenameDlg::SplitExtension(m_strCancelledName, strExtension, nBaseLength);
    m_dlg.m_strCurrentName = m_strCancelledName.Left(nBaseLength);
}

bool JournaledPass::Finish() {
    if (!CarryOut()) {
        return false;
    }
    if (m_nSteps != 0) {
        m_dlg.m_progress.OffsetPos(m_nSteps);
        m_nSteps = 0;
    }
    End(journal::End::Complete);
    return true;
}

void JournaledPass::End(journal::End how) {
    m_bEnded = true;
    if (m_bJournal && m_writer.IsWriting() && !m_writer.WriteEnd(how, m_nAttempted)) {
        GiveUpJournal(m_writer.Error());
    }
}

} // namespace tolvane
