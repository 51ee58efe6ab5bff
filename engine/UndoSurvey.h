// Where the files of a run's journal are now, on evidence alone: the way back (Undo, the
// recovery at start) touches a file only where the journal's identity of it matches the entry
// under a name the run gave it or may have given it, and a mark only where it carries the run's
// token. A file the survey cannot prove to be the run's is the user's, and is left as it is.
//
// For each file of the journal, in order:
// - its result is recorded: the file is expected under the name the run left it under. There
//   with its identity, it goes back; elsewhere in the folder (found only through the inode
//   numbers of the listing) it was "renamed since the run"; under that name another file means
//   "replaced by another file"; otherwise it is "gone from the folder". A file the run left
//   under two names is repaired only where both names are there as one file with its identity.
// - its result is not recorded (the run was cut short during its batch): the file is looked
//   for under its old name, its wanted name, the numbered names of the wanted name the folder
//   holds, and temporary names with the run's token for the old or wanted name.
// Where size and time are a file's identity and two files of the run share them (as an unpacked
// archive leaves files), that evidence matches either one: where the journal holds inode numbers
// that tell them apart, the inode number must match as well (an overlay keeps it across
// copy-up); where it does not, neither file is touched, and both are left as "indistinct".
// Reservations (see platform/files/TemporaryName.h) are the run's when they hold the line with its
// token, or when the journal named them before they were made (a mark record, written by the run
// or by a way back) and what is under the name is empty or the beginning of that line, and can be
// no file of the run (of no size a small file of the run has); any other empty or partial file
// under a wanted name is listed, never removed, except under a temporary name with the run's
// token, which nobody else makes. A file not found under the name its result gives is looked for
// under the run's temporary names made from its old name or from that one, where a way back's
// change of case cut short leaves it.
#pragma once

#include "platform/Expected.h"

#include "platform/files/FileIdentity.h"
#include "platform/files/OpenedFolder.h"
#include "platform/files/journal/Format.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tolvane::undo {

// Why a file of the journal is left as it is, in the closing box's words (LeftText).
enum class Reason {
    RenamedSince,
    Replaced,
    Gone,
    OldNameTaken,   // its old name is another file's now
    NewNameTaken,   // the name the run meant for it is another file's now
    EmptyFile,      // the name in `name` holds an empty or partial file
    Cancelled,      // the user cancelled the way back before this file
    CouldNotRename, // the rename back failed
    Indistinct,     // another file of the run has the same size and time, its only evidence
};

// "renamed since the run", ..., with the name the reason speaks of where it has one.
std::string LeftText(Reason reason, std::string_view name);

// What a small file under a name is to the way back of the run with this token.
enum class MarkKind {
    None,       // anything else: the user's
    Ours,       // the run's reservation, or what is left of one under the run's temporary name
    PerhapsCut, // empty, or the beginning of a reservation's line: listed, never removed
};
MarkKind KindOfMark(std::string_view name, std::string_view content, std::string_view token);

// Where the survey found a file of the journal.
enum class Place {
    Old,       // under its old name, or never renamed: nothing to do
    RunsName,  // under `current`, a name the run gave it
    Temporary, // under `current`, a temporary name of the run (a case change not done)
    TwoNames,  // under its old name and under `current` as well, one file
    Left,      // left as it is, for `reason`
};

struct FileState {
    Place place = Place::Old;
    // RunsName, Temporary, TwoNames; for Left, RenamedSince, the name the file has now.
    std::string_view current;
    Reason reason = Reason::Gone;
};

// A note for the closing box about a file of the journal that is not about the file itself.
struct Note {
    std::size_t index; // the file of the journal
    Reason reason;
    std::string name;
};

// Given a turn as the survey looks at the files of the journal, with how many it has looked at,
// so that a host can show the look and hear a stop; false stops the look.
using SurveyTurn = std::function<bool(std::size_t nLooked)>;

class Survey {
public:
    // Looks for every file of the run in its folder, giving onTurn (where set) a turn for each.
    // Changes nothing.
    explicit Survey(const journal::Run& run, const SurveyTurn& onTurn = {});
    Survey(const Survey&) = delete;
    Survey& operator=(const Survey&) = delete;

    // No error when the folder could be used; else its code and why not, in words.
    const Status& FolderStatus() const { return m_status; }
    // The turn asked to stop before every file was looked at: nothing may be done on the rest.
    bool Stopped() const { return m_bStopped; }
    // The run's folder, held open: the way back renames inside it.
    int Fd() const { return m_folder.fd(); }

    const journal::Run& run() const { return m_run; }
    const std::vector<FileState>& Files() const { return m_files; }
    // Files under another name than their old one (RunsName, Temporary).
    std::size_t Elsewhere() const { return m_nElsewhere; }
    // Marks of the run the way back removes whatever the answer: reservations with its token,
    // empty or partial files under its temporary names.
    const std::vector<std::string>& Marks() const { return m_marks; }
    const std::vector<Note>& Notes() const { return m_notes; }

    // Whether the entry under name is the journal's file i right now, by its recorded identity
    // (taken afresh).
    bool IsFileAt(std::size_t i, const std::string& name) const;
    // Whether the journal's file i is under both names right now: one file, with its identity,
    // that says it has more than one name.
    bool HasBothNames(std::size_t i, const std::string& a, const std::string& b) const;
    // Whether, on a folder that may ignore case, after a way back cut short, no entry of the
    // listing answers to file i's old name under any case of its ASCII letters: a look-up that
    // finds it there is answered from what the kernel keeps of an earlier one.
    bool OldNameUnlisted(std::size_t i) const {
        return i < m_oldNameUnlisted.size() && m_oldNameUnlisted[i];
    }

private:
    struct FolderNames;
    bool OpenFolder();
    void LookByResult(std::size_t i);
    void LookAtExpected(std::size_t i, std::string_view name);
    bool NeedsListing() const;
    bool ReadFolder(FolderNames* pNames) const;
    void LookElsewhere(std::size_t i, const FolderNames& names);
    // A file not where its result says, under a temporary name of the run made from its old
    // name or from that one; false when it is not.
    bool LookUnderTemporary(std::size_t i, const FolderNames& names);
    // Whether file i, found under a name by a look-up, is not under that spelling in the listing.
    bool SeenOnlyThroughCase(std::size_t i, const FolderNames& names) const;
    // Where file i is, by the names as the listing spells them: its old name, the name the run
    // gave it, or a temporary name of the run.
    void LookBySpelling(std::size_t i, const FolderNames& names);
    // The reservations the journal named before making them (journal::Mark).
    void LookAtWrittenMarks();
    void LookUnrecorded(std::size_t i, const FolderNames* pNames);
    bool TryName(std::size_t i, std::string_view name, Place place, const FolderNames* pNames);
    void LookForTwoNames(std::size_t i, const FolderNames* pNames);
    // pNames: the listing, which says how a name is spelt where the folder may ignore case.
    void LookForMark(std::size_t i, std::string_view name, const FolderNames* pNames = nullptr);
    void FindTwins();
    // Whether the entry under name would be file i but for the inode number its twin needs.
    bool MatchesButForInode(std::size_t i, const std::string& name) const;
    bool Claim(std::string_view name);
    std::string_view Keep(const std::string& name);

    const journal::Run& m_run;
    OpenedFolder m_folder;
    IdentityReader m_identities;
    Status m_status;
    bool m_bStopped = false;
    std::vector<FileState> m_files;
    // Of each file, whether another file of the run shares its size and time: None, told apart
    // by the inode number too (ByInode), or not at all (Indistinct).
    enum class Twin : std::uint8_t { None, ByInode, Indistinct };
    std::vector<Twin> m_twins;
    std::vector<bool> m_unrecorded;             // files whose result the journal does not hold
    std::vector<bool> m_elsewhere;              // files to look for by their inode number
    std::vector<bool> m_byTemporary;            // files to look for under the run's temporary names
    std::vector<bool> m_oldNameUnlisted;        // as OldNameUnlisted
    std::unordered_set<std::uint64_t> m_inodes; // the inode numbers of those
    std::size_t m_nElsewhere = 0;
    std::vector<std::string> m_marks;
    std::vector<Note> m_notes;
    // Names that are a file's of the journal, or a mark's: no other file may take one. The
    // views point into the journal's names and into m_kept.
    std::unordered_set<std::string_view> m_claimed;
    std::deque<std::string> m_kept; // names found in the listing
};

} // namespace tolvane::undo
