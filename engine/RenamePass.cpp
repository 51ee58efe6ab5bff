#include "engine/RenamePass.h"

#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FolderListing.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

FolderCase FolderCaseOf(const FolderListing& listing) {
    return ProbeFolderCase(listing);
}

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

using RunFiles = RunOrder;

RunFiles CollectRunFiles(const FolderListing& listing, const RunOptions& options, int nCount) {
    RunFiles files;
    CString strExtension;
    int nBaseLength = 0;
    std::uint32_t nSteps = 0;
    for (int i = 0; i < listing.GetCount() && static_cast<int>(files.index.size()) < nCount; ++i) {
        const FolderEntry& entry = listing.GetEntry(i);
        if (RoleOfEntry(options, entry) != EntryRole::File) {
            continue;
        }
        ++nSteps;
        SplitExtension(entry.cFileName, strExtension, nBaseLength);
        if (!IsInScope(options, strExtension)) {
            continue;
        }
        files.index.push_back(static_cast<std::uint32_t>(i));
        files.steps.push_back(nSteps);
        nSteps = 0;
    }
    files.nTrailingSteps = nSteps;
    return files;
}

// The names of the run's files as the folder tells names apart, in an open-addressed table of
// their places among the run's files: which file of the run holds a name, in time proportional
// to the files and some eight bytes each.
class NamesOfRun {
public:
    NamesOfRun(const FolderListing& listing, const RunFiles& files, FolderCase folderCase)
        : m_listing(listing), m_files(files), m_bFolds(folderCase == FolderCase::Insensitive) {
        size_t nSlots = 16;
        while (nSlots < 2 * files.index.size()) {
            nSlots *= 2;
        }
        m_slots.assign(nSlots, kNone);
        for (std::uint32_t p = 0; p < files.index.size(); ++p) {
            std::string folded;
            const std::string_view key = Key(NameOf(p), folded);
            size_t s = Slot(key);
            while (m_slots[s] != kNone) {
                s = (s + 1) & (m_slots.size() - 1);
            }
            m_slots[s] = p;
        }
    }

    // The run's file whose name is name as the folder compares names, or kNone.
    std::uint32_t Holder(const std::string& name) const {
        std::string folded;
        const std::string_view key = Key(name, folded);
        for (size_t s = Slot(key); m_slots[s] != kNone; s = (s + 1) & (m_slots.size() - 1)) {
            std::string foldedHeld;
            if (Key(NameOf(m_slots[s]), foldedHeld) == key) {
                return m_slots[s];
            }
        }
        return kNone;
    }

private:
    std::string_view NameOf(std::uint32_t p) const {
        return m_listing.GetName(static_cast<int>(m_files.index[p]));
    }
    std::string_view Key(std::string_view name, std::string& folded) const {
        if (!m_bFolds) {
            return name;
        }
        folded = AsciiFolded(std::string(name));
        return folded;
    }
    size_t Slot(std::string_view key) const {
        return std::hash<std::string_view>{}(key) & (m_slots.size() - 1);
    }

    const FolderListing& m_listing;
    const RunFiles& m_files;
    const bool m_bFolds;
    std::vector<std::uint32_t> m_slots;
};

// For each file of the run, the file of the run that holds the name it wants (as the folder
// will store it) and gives it up, or kNone: nobody of the run holds it, or the file itself (a
// change of case alone), or a file that keeps it (its own new name is its name again), which
// the file has no reason to wait for.
std::vector<std::uint32_t> HoldersOfWantedNames(const FolderListing& listing,
                                                const RunOptions& options, const RunFiles& files,
                                                FolderCase folderCase, bool& bAnyHeld) {
    const NamesOfRun names(listing, files, folderCase);
    std::vector<std::uint32_t> holder(files.index.size(), kNone);
    std::vector<bool> keeps(files.index.size(), false);
    for (std::uint32_t p = 0; p < files.index.size(); ++p) {
        const CString strName(listing.GetName(static_cast<int>(files.index[p])));
        const CString strTo =
            NewFileName(options, strName, options.nStartNumber + static_cast<int>(p));
        holder[p] = names.Holder(StoredName(strTo.str()));
        keeps[p] = holder[p] == p;
    }
    bAnyHeld = false;
    for (std::uint32_t p = 0; p < files.index.size(); ++p) {
        if (holder[p] == p || (holder[p] != kNone && keeps[holder[p]])) {
            holder[p] = kNone;
        }
        bAnyHeld = bAnyHeld || holder[p] != kNone;
    }
    return holder;
}

} // namespace

std::vector<std::uint32_t> FreeingOrder(const std::vector<std::uint32_t>& holder,
                                        size_t* pnCycles) {
    enum : std::uint8_t { kNew, kOnPath, kPlaced };
    std::vector<std::uint8_t> state(holder.size(), kNew);
    std::vector<std::uint32_t> order;
    order.reserve(holder.size());
    std::vector<std::uint32_t> path;
    size_t nCycles = 0;
    for (std::uint32_t first = 0; first < holder.size(); ++first) {
        // Follow the chain of holders from this file to its free end: a file whose wanted name
        // nobody of the run holds, or whose holder has its place already.
        for (std::uint32_t p = first; p != kNone && state[p] == kNew; p = holder[p]) {
            state[p] = kOnPath;
            path.push_back(p);
            if (holder[p] != kNone && state[holder[p]] == kOnPath) {
                // The files want each other's names round a circle: the last one reached goes
                // first, and the name it wants is still held, so it collides, as it always did.
                ++nCycles;
                break;
            }
        }
        // The free end first, then each file whose name has just been freed.
        while (!path.empty()) {
            state[path.back()] = kPlaced;
            order.push_back(path.back());
            path.pop_back();
        }
    }
    assert(order.size() == holder.size());
    if (pnCycles) {
        *pnCycles = nCycles;
    }
    return order;
}

RunOrder OrderOfRun(const FolderListing& listing, const RunOptions& options, int nCount,
                    FolderCase folderCase) {
    RunOrder run = CollectRunFiles(listing, options, nCount);
    bool bAnyHeld = false;
    const std::vector<std::uint32_t> holder =
        HoldersOfWantedNames(listing, options, run, folderCase, bAnyHeld);
    if (bAnyHeld) {
        run.order = FreeingOrder(holder, nullptr);
    }
    return run;
}

std::vector<std::uint32_t> ListingIndicesInOrder(const RunOrder& run) {
    std::vector<std::uint32_t> indices;
    indices.reserve(run.order.size());
    for (const std::uint32_t p : run.order) {
        indices.push_back(run.index[p]);
    }
    return indices;
}

WalkEnd ForEachFileToRename(const FolderListing& listing, const RunOptions& options,
                            const RunOrder& files, const std::function<void()>& onStep,
                            const std::function<bool(const FileToRename& file)>& visit) {
    const bool bAnyHeld = !files.order.empty();
    const std::vector<std::uint32_t>& order = files.order;
    assert(!bAnyHeld || order.size() == files.index.size());
    assert(files.steps.size() == files.index.size());
    WalkEnd end;
    std::uint32_t nHighest = 0; // the highest place among the run's files visited so far
    for (size_t n = 0; n < files.index.size(); ++n) {
        const std::uint32_t p = bAnyHeld ? order[n] : static_cast<std::uint32_t>(n);
        for (std::uint32_t s = 0; s < files.steps[p]; ++s) {
            onStep();
        }
        const int i = static_cast<int>(files.index[p]);
        const FolderEntry& entry = listing.GetEntry(i);
        const int nNumber = options.nStartNumber + static_cast<int>(p);
        const CString strTo = NewFileName(options, entry.cFileName, nNumber);
        ++end.nVisited;
        if (end.nLast < 0 || p >= nHighest) {
            nHighest = p;
            end.nLast = i;
        }
        if (!visit(FileToRename{entry, strTo, nNumber, i})) {
            end.bStopped = true;
            return end;
        }
    }
    for (std::uint32_t s = 0; s < files.nTrailingSteps; ++s) {
        onStep();
    }
    return end;
}

WalkEnd ForEachFileToRename(const FolderListing& listing, const RunOptions& options, int nCount,
                            FolderCase folderCase, const std::function<void()>& onStep,
                            const std::function<bool(const FileToRename& file)>& visit) {
    return ForEachFileToRename(listing, options, OrderOfRun(listing, options, nCount, folderCase),
                               onStep, visit);
}

} // namespace tolvane
