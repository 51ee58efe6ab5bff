#include "platform/files/OneFileRename.h"

#include "platform/files/CollisionNames.h"
#include "platform/files/TemporaryName.h"
#include "platform/text/String.h"

#include <algorithm>
#include <optional>

namespace tolvane {

namespace {

bool IsTaken(std::error_code error) {
    return error == std::errc::file_exists;
}

bool IsCaseOnlyChange(const std::string& from, const std::string& to) {
    return CString(from).CompareNoCase(CString(to)) == 0;
}

// Whether the road says that the folder, which ignores case, took the step to a name that differs
// in case alone but kept the old case (Windows renames in place; Wine, say, does not), with
// nothing touched: the change of case then takes the temporary name, as where the plan knew the
// folder ignores case. The roads on Linux answer so only where a file system refuses a rename
// altogether, and then refuse the temporary name the same way, with nothing touched.
bool IsCaseKeptInPlace(const RoadOutcome& road, const std::string& from, const std::string& to) {
    return road.error == std::errc::operation_not_supported && !road.left &&
           IsCaseOnlyChange(from, to);
}

RenameOutcome Outcome(RenameWay way, std::error_code error, const std::string& name,
                      Leftover left = {}) {
    RenameOutcome outcome;
    outcome.error = error;
    outcome.way = way;
    outcome.name = name;
    outcome.left = std::move(left);
    return outcome;
}

// The file has the name now; the memo learns that it left its old one.
RenameOutcome Done(RenameWay way, const std::string& from, const std::string& name,
                   CollisionMemo* pMemo) {
    if (pMemo && name != from) {
        pMemo->Vacated(from);
    }
    return Outcome(way, {}, name);
}

// A spelling of from that differs from both from and to in the case of ASCII letters only;
// empty when there is none (a name with one letter, whose two spellings are from and to).
std::string ThirdSpelling(const std::string& from, const std::string& to) {
    constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    auto swapped = [](char c) {
        bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return bLetter ? static_cast<char>(c ^ 0x20) : c; // ASCII letters differ in bit 5
    };
    std::string all = from;
    std::transform(all.begin(), all.end(), all.begin(), swapped);
    std::string first = from;
    std::string last = from;
    size_t nFirst = from.find_first_of(kLetters);
    if (nFirst != std::string::npos) {
        first[nFirst] = swapped(first[nFirst]);
        size_t nLast = from.find_last_of(kLetters);
        last[nLast] = swapped(last[nLast]);
    }
    for (const std::string* pCandidate : {&all, &first, &last}) {
        if (*pCandidate != from && *pCandidate != to) {
            return *pCandidate;
        }
    }
    return {};
}

// Whether a wanted name is taken only because the file system ignores case: it differs from
// the current name in case alone, and no entry of the folder is spelt exactly like it. Some
// case-insensitive file systems (FAT or exFAT through FUSE, network shares) give each spelling
// an inode number of its own, so that comparing inodes cannot tell. Rather than read the
// whole folder for every such file, which would make a run over a large folder quadratic, the
// file is looked up under a third spelling: only a folder that ignores case finds it there
// (every case-insensitive file system folds ASCII letters). A wrong guess costs nothing: the
// case change looks again once the file is out of the way.
bool TakenOnlyThroughCase(RenameFolder& folder, const std::string& from, const std::string& to) {
    std::string third = ThirdSpelling(from, to);
    if (third.empty()) {
        return !folder.SpeltExactlyLikeIt(to);
    }
    return !folder.LookUp(third);
}

// The file is under the temporary name after a failed step, and its way back failed too.
RenameOutcome Stranded(const std::string& from, const std::string& temp, std::error_code error,
                       Leftover left, CollisionMemo* pMemo) {
    if (pMemo) {
        pMemo->Vacated(from);
    }
    RenameOutcome outcome = Outcome(RenameWay::CaseOnly, error, temp, std::move(left));
    outcome.bStranded = true;
    return outcome;
}

// A case-insensitive file system finds our own file under the wanted name, so a direct rename
// is refused as taken. Going through a temporary name in the same folder does the case change
// with no-replace steps only. The temporary name begins with the file's own name and is
// visible, so that a file a kill leaves there can be known, by the user and by the next run.
// Nothing when the wanted name turns out to be an entry of its own, which then gets a numbered
// name like any other taken name. bLookFirst: whether the wanted name is looked up before the
// step to it (see below).
std::optional<RenameOutcome> ChangeCaseOnly(RenameFolder& folder, const std::string& from,
                                            const std::string& to, CollisionMemo* pMemo,
                                            bool bLookFirst) {
    const size_t nameMax = folder.NameMax();
    std::string temp;
    RoadOutcome road;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder.NextTemporaryName(from);
        if (temp.empty()) {
            // A name no run could later tell for ours would strand the file for good.
            return Outcome(RenameWay::CaseOnly,
                           std::make_error_code(std::errc::resource_unavailable_try_again), from);
        }
        if (temp.size() > nameMax) {
            RenameOutcome refused =
                Outcome(RenameWay::NoRoomForTemporary,
                        std::make_error_code(std::errc::filename_too_long), from);
            refused.tried = temp;
            return refused;
        }
        road = folder.RenameNoReplace(from, temp);
        // Only a name found taken, with the file as it was, is a reason to try another.
        if (!IsTaken(road.error) || road.left) {
            break;
        }
    }
    if (road.error) {
        return Outcome(RenameWay::CaseOnly, road.error, from, std::move(road.left));
    }
    // With our file out of the way, a name that is still there is an entry of its own (a
    // second hard link of the same file), not our file seen through the file system's case
    // folding: as taken as any. Where the plan found that the folder ignores case, the step to
    // the wanted name says so itself by refusing it: a look-up could be answered from what the
    // kernel keeps of an earlier one (FUSE keeps a looked-up name for a while, the plan's probe
    // of the folder's case among them), where the step asks the file system afresh.
    const bool bDistinct = bLookFirst && !folder.LookUp(to);
    RoadOutcome forward = bDistinct ? RoadOutcome{std::make_error_code(std::errc::file_exists), {}}
                                    : folder.RenameNoReplace(temp, to);
    if (!forward.error) {
        return Done(RenameWay::CaseOnly, from, to, pMemo);
    }
    if (forward.left) {
        // Something of that step stayed behind: no further step, the user is told where.
        return Stranded(from, temp, forward.error, std::move(forward.left), pMemo);
    }
    RoadOutcome back = folder.RenameNoReplace(temp, from);
    if (back.error) {
        return Stranded(from, temp, forward.error, std::move(back.left), pMemo);
    }
    if (bDistinct || (!bLookFirst && IsTaken(forward.error))) {
        return std::nullopt;
    }
    return Outcome(RenameWay::CaseOnly, forward.error, from);
}

// The wanted name is taken; when it is taken only by the entry itself under another case,
// changes the case and gives the outcome. Nothing when another entry holds the name.
std::optional<RenameOutcome> TryCaseOnlyChange(RenameFolder& folder, const std::string& from,
                                               const std::string& to, CollisionMemo* pMemo) {
    // Only names that differ in case alone can be the file itself under another spelling (or
    // a second link of it, which then gets a numbered name like any other taken name).
    if (!IsCaseOnlyChange(from, to) ||
        (!folder.SameEntry(from, to) && !TakenOnlyThroughCase(folder, from, to))) {
        return std::nullopt;
    }
    return ChangeCaseOnly(folder, from, to, pMemo, true);
}

// The wanted name is another entry's: the first free numbered name, "name (2).ext" on, found
// with what the run has learnt of the folder's numbered names.
RenameOutcome RenameToNumberedName(RenameFolder& folder, const std::string& from,
                                   const std::string& to, CollisionMemo* pMemo) {
    auto askNameMax = [&folder] { return folder.NameMax(); };
    const size_t nameMax = pMemo ? pMemo->NameMax(askNameMax) : askNameMax();
    // A try that leaves something behind ends the search there: no further names are made.
    RoadOutcome stopped;
    CollisionResult found =
        FindCollisionName(from, to, nameMax, pMemo, [&](const std::string& candidate) {
            RoadOutcome road = folder.RenameNoReplace(from, candidate);
            if (!road.left) {
                return road.error;
            }
            stopped = road;
            return IsTaken(road.error) ? std::make_error_code(std::errc::operation_canceled)
                                       : road.error;
        });
    if (stopped.left) {
        RenameOutcome outcome =
            Outcome(RenameWay::Numbered, stopped.error, from, std::move(stopped.left));
        outcome.tried = found.name;
        return outcome;
    }
    if (!found.error) {
        return Done(RenameWay::Numbered, from, found.name, pMemo);
    }
    RenameOutcome outcome = Outcome(RenameWay::Numbered, found.error, from);
    outcome.tried = found.name;
    return outcome;
}

// A change of case alone through the temporary name, or, where the wanted name turns out to be
// an entry of its own, a numbered name.
RenameOutcome ThroughTemporaryName(RenameFolder& folder, const std::string& from,
                                   const std::string& to, CollisionMemo* pMemo) {
    if (std::optional<RenameOutcome> changed = ChangeCaseOnly(folder, from, to, pMemo, false)) {
        return std::move(*changed);
    }
    return RenameToNumberedName(folder, from, to, pMemo);
}

// The no-replace rename to the wanted name, and a numbered name where it is taken; bAskCase:
// where the folder's way with case is not known, it is asked whether the wanted name is taken
// only by the file itself under another case.
RenameOutcome DirectThenNumbered(RenameFolder& folder, const std::string& from,
                                 const std::string& to, CollisionMemo* pMemo, bool bAskCase) {
    RoadOutcome road = folder.RenameNoReplace(from, to);
    if (!road.error) {
        return Done(RenameWay::Direct, from, to, pMemo);
    }
    if (IsCaseKeptInPlace(road, from, to)) {
        return ThroughTemporaryName(folder, from, to, pMemo);
    }
    if (!IsTaken(road.error) || road.left) {
        return Outcome(RenameWay::Direct, road.error, from, std::move(road.left));
    }
    if (bAskCase) {
        if (std::optional<RenameOutcome> changed = TryCaseOnlyChange(folder, from, to, pMemo)) {
            return std::move(*changed);
        }
    }
    return RenameToNumberedName(folder, from, to, pMemo);
}

// The road of a rename to a name other than its own, by what the plan decided of the folder's
// case. Where case does not count, a change of case alone goes straight through the temporary
// name: the direct rename would only be refused (the folder finds the file itself under the
// wanted name), and its look-up of the wanted name could stay in a cache of the kernel (FUSE
// keeps each entry for a while) and make the wanted name look taken after the file has left it.
// Where case counts, a change of case is a rename like any other. Where nobody could tell, the
// folder is asked per file.
RenameOutcome RenameByFolderCase(RenameFolder& folder, const std::string& from,
                                 const std::string& to, CollisionMemo* pMemo) {
    const FolderCase folderCase = folder.Case();
    if (folderCase == FolderCase::Insensitive && IsCaseOnlyChange(from, to)) {
        return ThroughTemporaryName(folder, from, to, pMemo);
    }
    return DirectThenNumbered(folder, from, to, pMemo, folderCase == FolderCase::Unknown);
}

} // namespace

RenameOutcome RenameOneFile(RenameFolder& folder, const std::string& from,
                            const std::string& wanted, CollisionMemo* pMemo) {
    // Most wanted names have no dot to lose, and then need no copy.
    std::string stored;
    const std::string& to =
        !wanted.empty() && wanted.back() == '.' ? (stored = StoredName(wanted)) : wanted;
    if (!IsPlainName(from) || !IsPlainName(to)) {
        return Outcome(RenameWay::BadName, std::make_error_code(std::errc::invalid_argument), from);
    }
    if (std::error_code error = folder.OpenError()) {
        return Outcome(RenameWay::FolderUnusable, error, from);
    }
    if (from == to) {
        std::error_code error = folder.LookUp(from);
        return error ? Outcome(RenameWay::SameName, error, from)
                     : Done(RenameWay::SameName, from, from, pMemo);
    }
    return RenameByFolderCase(folder, from, to, pMemo);
}

} // namespace tolvane
