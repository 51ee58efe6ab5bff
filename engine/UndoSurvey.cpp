#include "engine/UndoSurvey.h"

#include "engine/RunJournal.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/ErrorText.h"
#include "platform/files/FolderReader.h"
#include "platform/files/TemporaryName.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tolvane::undo {

namespace {

// A reservation is one short line; a file of this many bytes or more is none.
constexpr std::size_t kMarkLimit = 128;

// How much older than the record that named it a file under a mark's name may look and still be
// the mark: FAT keeps times to two seconds, rounded down.
constexpr std::int64_t kFileTimeSlackNs = 3'000'000'000;
// The same for the time a file was made, where the file system keeps it (to the nanosecond, but
// from a clock that may lag the one the record's time comes from by a tick).
constexpr std::int64_t kBirthTimeSlackNs = 20'000'000;

struct ReasonWords {
    Reason reason;
    const char* pszBefore;
    const char* pszAfter; // after the name, for the reasons that name one
};

constexpr ReasonWords kReasonWords[] = {
    {Reason::RenamedSince, "renamed since the run; it is named ", " now"},
    {Reason::Replaced, "replaced by another file", nullptr},
    {Reason::Gone, "gone from the folder", nullptr},
    {Reason::OldNameTaken, "its old name ", " is taken now"},
    {Reason::NewNameTaken, "its new name ", " is taken now"},
    {Reason::EmptyFile, "an empty file under ",
     ", perhaps left by the rename when it stopped; left as it is"},
    {Reason::Cancelled, "left as it is (Undo was cancelled)", nullptr},
    {Reason::CouldNotRename, "could not be renamed", nullptr},
    {Reason::Indistinct,
     "another file of the run has the same size and time, and nothing tells the two apart; "
     "left as it is",
     nullptr},
};

// The numbered names "stem (N).ext" of a wanted name, as CollisionNames makes them, all under
// one key: the wanted name they stand for (unless their stem was cut to fit the folder).
struct NumberedName {
    std::string_view stem;
    std::string_view extension;
};

// The split CollisionName makes: the extension follows the last "." unless that is the first
// byte.
NumberedName Split(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

// The wanted name a numbered name stands for, or empty when name is no numbered name.
std::string WantedOfNumbered(std::string_view name) {
    const NumberedName parts = Split(name);
    const std::string_view stem = parts.stem;
    if (stem.size() < 4 || stem.back() != ')') {
        return {};
    }
    const std::size_t open = stem.rfind(" (");
    if (open == std::string_view::npos || open == 0) {
        return {};
    }
    const std::string_view digits = stem.substr(open + 2, stem.size() - open - 3);
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
    }
    std::string wanted(stem.substr(0, open));
    wanted += parts.extension;
    return wanted;
}

} // namespace

std::string LeftText(Reason reason, std::string_view name) {
    for (const ReasonWords& words : kReasonWords) {
        if (words.reason == reason) {
            std::string text = words.pszBefore;
            if (words.pszAfter) {
                text += name;
                text += words.pszAfter;
            }
            return text;
        }
    }
    return {};
}

MarkKind KindOfMark(std::string_view name, std::string_view content, std::string_view token) {
    if (IsReservationOf(content, token)) {
        return MarkKind::Ours;
    }
    if (!CouldBeCutReservation(content)) {
        return MarkKind::None;
    }
    // Nobody but the run makes a name with its token: what is under one and holds no more than
    // a reservation is the run's own.
    const std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
    return parts && parts->token == token ? MarkKind::Ours : MarkKind::PerhapsCut;
}

// What one read of the folder tells the survey: the names under the inode numbers it looks for,
// the numbered names by the wanted name they stand for, and the temporary names with the run's
// token by the name they stand for.
struct Survey::FolderNames {
    std::unordered_multimap<std::uint64_t, std::string> byInode;
    std::unordered_multimap<std::string, std::string> numbered;
    std::unordered_multimap<std::string, std::string> temporary;
    // Where the folder may ignore case, every name as the listing spells it: a look-up finds an
    // entry under any spelling, so "IMG_1.JPG" answers for the file that is "IMG_1.jpg" now, and
    // only the listing tells under which of the run's names the file is.
    std::unordered_set<std::string> spelt;
    // After a way back cut short, every name folded as the folder folds ASCII letters.
    std::unordered_set<std::string> folded;
    bool bSpelling = false;
    bool bRead = false;

    // Whether an entry is spelt exactly so (always, where the folder tells case apart).
    bool Spelt(std::string_view name) const {
        return !bSpelling || spelt.count(std::string(name)) != 0;
    }

    template <class Visit>
    void ForEach(const std::unordered_multimap<std::string, std::string>& map,
                 const std::string& key, Visit visit) const {
        auto range = map.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            visit(it->second);
        }
    }
};

Survey::Survey(const journal::Run& run, const SurveyTurn& onTurn)
    : m_run(run), m_folder(run.start.folder), m_identities(m_folder.fd()) {
    if (!OpenFolder()) {
        return;
    }
    std::size_t nLooked = 0;
    // Each file is looked at once, in one of the two walks below.
    const auto turn = [&] {
        ++nLooked;
        if (onTurn && !onTurn(nLooked)) {
            m_bStopped = true;
            m_status = Error(std::make_error_code(std::errc::operation_canceled),
                             "the look at the folder was stopped");
        }
        return !m_bStopped;
    };
    m_files.resize(run.size());
    m_unrecorded.assign(run.size(), false);
    m_elsewhere.assign(run.size(), false);
    FindTwins();
    // First what the journal knows: the names of those files are the run's, and no file whose
    // result is not recorded may take one of them.
    m_byTemporary.assign(run.size(), false);
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (m_twins[i] == Twin::Indistinct) {
            // Its names stay out of reach of every other file of the run as well.
            m_files[i] = FileState{Place::Left, {}, Reason::Indistinct};
            Claim(run.File(i).oldName);
            Claim(run.File(i).bHasResult ? run.File(i).resultName : run.File(i).wantedName);
            if (!turn()) {
                return;
            }
        } else if (run.File(i).bHasResult) {
            if (!turn()) {
                return;
            }
            LookByResult(i);
        } else {
            m_unrecorded[i] = true;
        }
    }
    // Then the marks the journal named before they were made: what is under those names now
    // and no file of the run is, the run or its way back made.
    LookAtWrittenMarks();
    FolderNames names;
    names.bSpelling = CaseOfRecord(run.start.folderCase) != FolderCase::Sensitive;
    if (NeedsListing()) {
        names.bRead = ReadFolder(&names);
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (m_unrecorded[i] && !turn()) {
            return;
        }
        if (m_unrecorded[i]) {
            LookUnrecorded(i, names.bRead ? &names : nullptr);
        } else if (names.bRead && SeenOnlyThroughCase(i, names)) {
            LookBySpelling(i, names);
        } else if (m_byTemporary[i] && names.bRead && LookUnderTemporary(i, names)) {
            continue;
        } else if (m_elsewhere[i]) {
            LookElsewhere(i, names);
        }
    }
    m_oldNameUnlisted.assign(run.size(), false);
    if (m_run.wayBacks != 0 && names.bRead && names.bSpelling) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            m_oldNameUnlisted[i] =
                names.folded.count(AsciiFolded(std::string(run.File(i).oldName))) == 0;
        }
    }
    if (m_run.wayBacks != 0 && names.bRead) {
        // A way back cut short may have left a mark under a temporary name of the run for a
        // file that is back under a name of its own since: every such name no file holds.
        for (const auto& [original, name] : names.temporary) {
            LookForMark(0, Keep(name), &names);
        }
    }
    for (const FileState& state : m_files) {
        m_nElsewhere += state.place == Place::RunsName || state.place == Place::Temporary ? 1 : 0;
    }
}

bool Survey::OpenFolder() {
    const std::string& folder = m_run.start.folder;
    if (m_folder.fd() < 0) {
        // A folder that could not be opened always says why; the code is kept set regardless,
        // since an empty one would read as a usable folder.
        const std::error_code error =
            m_folder.error() ? m_folder.error() : std::make_error_code(std::errc::io_error);
        m_status = Error(error, "the folder " + folder + " cannot be read: " + ReasonText(error));
        return false;
    }
    FileIdentity identity;
    if (IdentityOf(m_folder.fd(), &identity) || identity.device != m_run.start.folderDevice ||
        identity.inode != m_run.start.folderInode) {
        m_status = Error(std::make_error_code(std::errc::no_such_device_or_address),
                         "the folder " + folder + " is not the one that was renamed");
        return false;
    }
    return true;
}

void Survey::FindTwins() {
    struct Key {
        std::uint64_t size;
        std::int64_t mtimeNs;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>()(key.size) ^
                   (std::hash<std::int64_t>()(key.mtimeNs) * 31);
        }
    };
    // The files of each size and time, of those known by size and time alone.
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> byEvidence;
    for (std::size_t i = 0; i < m_run.size(); ++i) {
        const FileIdentity& identity = m_run.File(i).identity;
        if (identity.rule == IdentityRule::BySizeAndTime) {
            byEvidence[Key{identity.size, identity.mtimeNs}].push_back(i);
        }
    }
    m_twins.assign(m_run.size(), Twin::None);
    for (const auto& [key, files] : byEvidence) {
        if (files.size() < 2) {
            continue;
        }
        std::unordered_set<std::uint64_t> inodes;
        for (std::size_t i : files) {
            inodes.insert(m_run.File(i).identity.inode);
        }
        const bool bApart = inodes.size() == files.size() && inodes.count(0) == 0;
        for (std::size_t i : files) {
            m_twins[i] = bApart ? Twin::ByInode : Twin::Indistinct;
        }
    }
}

bool Survey::MatchesButForInode(std::size_t i, const std::string& name) const {
    FileIdentity now;
    return i < m_twins.size() && m_twins[i] == Twin::ByInode &&
           !m_identities.Take(name.c_str(), &now) && IsSameFile(m_run.File(i).identity, now);
}

bool Survey::IsFileAt(std::size_t i, const std::string& name) const {
    const journal::FileView file = m_run.File(i);
    FileIdentity now;
    if (m_identities.Take(name.c_str(), &now)) {
        return false;
    }
    if (IsSameFile(file.identity, now)) {
        // Size and time match its twin as well: only the inode number says which one it is.
        const bool bTwin = i < m_twins.size() && m_twins[i] != Twin::None;
        return !bTwin || (m_twins[i] == Twin::ByInode && now.inode == file.identity.inode);
    }
    // Some file systems without inode numbers of their own (fusefat) stamp a file with the time
    // of its rename, so the time recorded cannot know it again. A temporary name with the run's
    // token and the file's own name in it, holding a file of the recorded size that is no mark
    // of the run, is evidence enough: nobody but the run makes such a name.
    if (file.identity.rule != IdentityRule::BySizeAndTime || now.size != file.identity.size) {
        return false;
    }
    const std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
    if (!parts || parts->token != m_run.start.token ||
        (parts->original != file.oldName && parts->original != file.resultName)) {
        return false;
    }
    if (now.size >= kMarkLimit) {
        return true;
    }
    std::string content;
    return !ReadSmallFile(Fd(), name, kMarkLimit, &content) &&
           KindOfMark(name, content, m_run.start.token) == MarkKind::None;
}

bool Survey::HasBothNames(std::size_t i, const std::string& a, const std::string& b) const {
    // A file has two names only where it says so: on a folder that ignores case, two spellings
    // of one name find one entry, which has one name, and removing "the other" would remove it.
    // Either name may say so: through FUSE (bindfs) each name has its own cached count, and the
    // one the kernel kept from before the link still says one.
    FileIdentity nowA;
    FileIdentity nowB;
    return IsFileAt(i, a) && IsFileAt(i, b) && SameFile(Fd(), a, b) &&
           !m_identities.Take(a.c_str(), &nowA) && !m_identities.Take(b.c_str(), &nowB) &&
           (nowA.links != 1 || nowB.links != 1);
}

bool Survey::Claim(std::string_view name) {
    return m_claimed.insert(name).second;
}

std::string_view Survey::Keep(const std::string& name) {
    m_kept.push_back(name);
    return m_kept.back();
}

void Survey::LookByResult(std::size_t i) {
    const journal::FileView file = m_run.File(i);
    FileState& state = m_files[i];
    switch (file.outcome) {
    case journal::Outcome::Failed:
    case journal::Outcome::Same:
        state.place = Place::Old;
        Claim(file.oldName);
        return;
    case journal::Outcome::TwoNames:
        if (HasBothNames(i, std::string(file.oldName), std::string(file.resultName))) {
            state = FileState{Place::TwoNames, file.resultName, Reason::Gone};
            Claim(file.oldName);
            Claim(file.resultName);
            return;
        }
        if (!IsFileAt(i, std::string(file.resultName)) && IsFileAt(i, std::string(file.oldName))) {
            state.place = Place::Old; // the name the run made is gone again
            Claim(file.oldName);
            return;
        }
        break;
    case journal::Outcome::Renamed:
    case journal::Outcome::Stranded:
        break;
    }
    LookAtExpected(i, file.resultName);
}

void Survey::LookAtExpected(std::size_t i, std::string_view name) {
    const journal::FileView file = m_run.File(i);
    FileState& state = m_files[i];
    const std::string expected(name);
    if (IsFileAt(i, expected)) {
        state.place =
            file.outcome == journal::Outcome::Stranded ? Place::Temporary : Place::RunsName;
        state.current = name;
        Claim(name);
        if (state.place == Place::Temporary) {
            // Its own name may be held for the step back that never came.
            LookForMark(i, file.oldName);
        }
        return;
    }
    if (IsFileAt(i, std::string(file.oldName))) {
        state.place = Place::Old; // back already, from an Undo that was cancelled half way
        Claim(file.oldName);
        return;
    }
    state.place = Place::Left;
    const bool bTwin = m_twins[i] == Twin::ByInode;
    // A way back cut short in a change of case may have left it under a temporary name of the
    // run's token, made from the name it was taking back.
    m_byTemporary[i] = true;
    if (HasEntry(Fd(), expected)) {
        // Its twin under its name, say: the inode number may find where it went.
        state.reason = MatchesButForInode(i, expected) ? Reason::Indistinct : Reason::Replaced;
        if (state.reason == Reason::Replaced) {
            return;
        }
    } else {
        state.reason = Reason::Gone;
    }
    // Elsewhere only where the inode number says which file it is.
    if (file.identity.rule == IdentityRule::ByInodeAndBirth || bTwin) {
        m_elsewhere[i] = true;
        m_inodes.insert(file.identity.inode);
    }
}

bool Survey::NeedsListing() const {
    return !m_inodes.empty() || m_run.wayBacks != 0 ||
           std::find(m_unrecorded.begin(), m_unrecorded.end(), true) != m_unrecorded.end() ||
           std::find(m_byTemporary.begin(), m_byTemporary.end(), true) != m_byTemporary.end();
}

bool Survey::ReadFolder(FolderNames* pNames) const {
    // Both the files whose result is not recorded and those not found where it says are
    // looked for under the names the run and its way back may have given them.
    const bool bUnrecorded =
        m_run.wayBacks != 0 ||
        std::find(m_unrecorded.begin(), m_unrecorded.end(), true) != m_unrecorded.end() ||
        std::find(m_byTemporary.begin(), m_byTemporary.end(), true) != m_byTemporary.end();
    FolderReader reader(Fd());
    while (const char* pszName = reader.Next()) {
        const std::string_view name(pszName);
        if (pNames->bSpelling && bUnrecorded) {
            pNames->spelt.emplace(name);
        }
        if (pNames->bSpelling && m_run.wayBacks != 0) {
            pNames->folded.insert(AsciiFolded(std::string(name)));
        }
        if (!m_inodes.empty() && m_inodes.count(reader.Inode()) != 0) {
            pNames->byInode.emplace(reader.Inode(), std::string(name));
        }
        if (!bUnrecorded) {
            continue;
        }
        if (std::string wanted = WantedOfNumbered(name); !wanted.empty()) {
            pNames->numbered.emplace(std::move(wanted), std::string(name));
        }
        if (std::optional<TemporaryNameParts> parts = ParseTemporaryName(name)) {
            if (parts->token == m_run.start.token) {
                pNames->temporary.emplace(std::move(parts->original), std::string(name));
            }
        }
    }
    return !reader.Error();
}

bool Survey::SeenOnlyThroughCase(std::size_t i, const FolderNames& names) const {
    // After a way back cut short, on a folder that may ignore case, the kernel may still answer
    // for a spelling the file had a moment ago (FUSE keeps a looked-up name for a while, across
    // processes): the listing says whether the file is really under the name it was found by.
    const journal::FileView file = m_run.File(i);
    const FileState& state = m_files[i];
    if (m_run.wayBacks == 0 || !names.bSpelling || file.outcome == journal::Outcome::Failed ||
        file.outcome == journal::Outcome::Same) {
        return false;
    }
    const std::string_view at = state.place == Place::Old        ? file.oldName
                                : state.place == Place::RunsName ? state.current
                                                                 : std::string_view();
    return !at.empty() && !names.Spelt(at);
}

void Survey::LookBySpelling(std::size_t i, const FolderNames& names) {
    const journal::FileView file = m_run.File(i);
    FileState& state = m_files[i];
    if (names.Spelt(file.oldName) && IsFileAt(i, std::string(file.oldName))) {
        state = FileState{Place::Old, {}, Reason::Gone};
    } else if (names.Spelt(file.resultName) && IsFileAt(i, std::string(file.resultName))) {
        state = FileState{Place::RunsName, file.resultName, Reason::Gone};
    } else {
        state = FileState{Place::Left, {}, Reason::Gone};
        LookUnderTemporary(i, names);
    }
}

bool Survey::LookUnderTemporary(std::size_t i, const FolderNames& names) {
    const journal::FileView file = m_run.File(i);
    const std::string oldName(file.oldName);
    const std::string result(file.resultName);
    bool bFound = false;
    for (const std::string* pKey : {&oldName, &result}) {
        names.ForEach(names.temporary, *pKey, [&](const std::string& name) {
            bFound = bFound || TryName(i, Keep(name), Place::Temporary, &names);
        });
    }
    return bFound;
}

void Survey::LookAtWrittenMarks() {
    if (!m_run.openMark) {
        return;
    }
    const journal::Mark& mark = *m_run.openMark;
    std::string content;
    if (m_claimed.count(mark.name) != 0 || ReadSmallFile(Fd(), mark.name, kMarkLimit, &content) ||
        KindOfMark(mark.name, content, m_run.start.token) == MarkKind::None ||
        IsFileAt(mark.file, mark.name)) {
        return;
    }
    // An entry of the size of one of the run's files may be that file (an empty file of the
    // user's, renamed by the run), and proves nothing.
    for (std::size_t i = 0; i < m_run.size(); ++i) {
        if (m_run.File(i).identity.size == content.size()) {
            return;
        }
    }
    // Where the file system tells when the entry was last changed, a file older than the record
    // was there before the mark was tried: the user's, not the mark.
    // Where it tells when the entry was made, an entry made before the record was there before
    // the mark was tried, to within a clock's tick rather than FAT's two seconds.
    FileIdentity there;
    if (!m_identities.Take(mark.name.c_str(), &there) &&
        (there.mtimeNs < mark.timeNs - kFileTimeSlackNs ||
         (there.birthNs != 0 && there.birthNs < mark.timeNs - kBirthTimeSlackNs))) {
        return;
    }
    m_marks.push_back(mark.name);
    Claim(mark.name);
}

void Survey::LookElsewhere(std::size_t i, const FolderNames& names) {
    const journal::FileView file = m_run.File(i);
    auto range = names.byInode.equal_range(file.identity.inode);
    for (auto it = range.first; it != range.second; ++it) {
        if (IsFileAt(i, it->second)) {
            m_files[i].reason = Reason::RenamedSince;
            m_files[i].current = Keep(it->second); // its name now, for the closing box
            return;
        }
    }
}

bool Survey::TryName(std::size_t i, std::string_view name, Place place, const FolderNames* pNames) {
    if (m_claimed.count(name) != 0 || (pNames && !pNames->Spelt(name)) ||
        !IsFileAt(i, std::string(name))) {
        return false;
    }
    m_files[i] = FileState{place, name, Reason::Gone};
    Claim(name);
    return true;
}

void Survey::LookUnrecorded(std::size_t i, const FolderNames* pNames) {
    const journal::FileView file = m_run.File(i);
    const std::string oldName(file.oldName);
    const std::string wanted(file.wantedName);
    FileState& state = m_files[i];
    if (TryName(i, file.oldName, Place::RunsName, pNames)) {
        state.place = Place::Old;
        state.current = {};
        LookForTwoNames(i, pNames);
        return;
    }
    bool bFound = TryName(i, file.wantedName, Place::RunsName, pNames);
    if (!bFound && pNames) {
        pNames->ForEach(pNames->numbered, wanted, [&](const std::string& name) {
            bFound = bFound || TryName(i, Keep(name), Place::RunsName, pNames);
        });
        for (const std::string* pKey : {&oldName, &wanted}) {
            pNames->ForEach(pNames->temporary, *pKey, [&](const std::string& name) {
                bFound = bFound || TryName(i, Keep(name), Place::Temporary, pNames);
            });
        }
    }
    if (!bFound) {
        state = FileState{Place::Left, {}, Reason::Gone};
        return;
    }
    if (state.place == Place::RunsName && (!pNames || pNames->Spelt(oldName)) &&
        HasBothNames(i, oldName, std::string(state.current))) {
        // Linked under its new name, and cut short before the old one went.
        state.place = Place::TwoNames;
        Claim(file.oldName);
    }
    if (state.place == Place::Temporary) {
        // Either name may be held for the step the case change did not make.
        LookForMark(i, file.oldName, pNames);
        LookForMark(i, file.wantedName, pNames);
    }
}

void Survey::LookForTwoNames(std::size_t i, const FolderNames* pNames) {
    const journal::FileView file = m_run.File(i);
    const std::string oldName(file.oldName);
    const std::string wanted(file.wantedName);
    // The names the run may have made for it: its wanted name, one of its numbered names.
    std::vector<std::string_view> made{file.wantedName};
    if (pNames) {
        pNames->ForEach(pNames->numbered, wanted,
                        [&](const std::string& name) { made.push_back(Keep(name)); });
        for (const std::string* pKey : {&oldName, &wanted}) {
            pNames->ForEach(pNames->temporary, *pKey,
                            [&](const std::string& name) { LookForMark(i, Keep(name), pNames); });
        }
    }
    for (std::string_view name : made) {
        if (m_claimed.count(name) != 0) {
            continue;
        }
        if ((!pNames || pNames->Spelt(name)) && HasBothNames(i, oldName, std::string(name))) {
            m_files[i] = FileState{Place::TwoNames, name, Reason::Gone};
            Claim(name);
            return;
        }
        LookForMark(i, name, pNames);
    }
}

void Survey::LookForMark(std::size_t i, std::string_view name, const FolderNames* pNames) {
    if (m_claimed.count(name) != 0 || (pNames && !pNames->Spelt(name))) {
        return;
    }
    std::string content;
    if (ReadSmallFile(Fd(), std::string(name), kMarkLimit, &content)) {
        return;
    }
    switch (KindOfMark(name, content, m_run.start.token)) {
    case MarkKind::Ours:
        m_marks.emplace_back(name);
        Claim(name);
        break;
    case MarkKind::PerhapsCut:
        m_notes.push_back(Note{i, Reason::EmptyFile, std::string(name)});
        Claim(name);
        break;
    case MarkKind::None:
        break;
    }
}

} // namespace tolvane::undo
