// The promise of the program, checked on many random folders: whatever the names in the
// folder and whatever the options, after a run every file is still there exactly once, under
// the name it was meant to get, a numbered name on a collision, or its old name (and then the
// user was told why, or it was not one to rename), and nothing outside the folder changed.
//
// Each folder and option set comes from a seed. A failure names its seed; TOLVANE_SEED=<n>
// runs that seed alone. TOLVANE_SEEDS=<n> sets how many seeds each shard runs, TOLVANE_LONG=1
// runs thousands.
#include "RandomFolders.h"
#include "ReliabilitySupport.h"

#include "platform/MessageBox.h"
#include "platform/files/FolderListing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::ScopedConfigHome;
using tolvane::test::TempFolder;

namespace {

constexpr int kShards = 4;

// ---- The model of a run, written from the rules the user is told, not from the code. ----

std::string Trimmed(const std::string& s) {
    CString c(s);
    c.TrimLeft();
    c.TrimRight();
    return c.str();
}

int StartValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

struct Split {
    std::string base;
    std::string ext;
};

Split SplitName(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool Listed(const std::string& ext, const std::vector<std::string>& items) {
    for (std::string item : items) {
        if (!item.empty() && item[0] == '.') {
            item.erase(0, 1);
        }
        if (CString(ext).CompareNoCase(CString(item)) == 0) {
            return true;
        }
    }
    return false;
}

// Whether an entry of the folder is a file to rename: not hidden, and a regular file once a
// link is followed.
bool IsFile(const std::string& folder, const std::string& name) {
    if (name.empty() || name[0] == '.') {
        return false;
    }
    struct stat st;
    return stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

enum class Outcome { NoRenaming, Refused, HidingPrefix, NoFiles, NoSelectedFiles, Asked };

struct Expectation {
    Outcome outcome = Outcome::Asked;
    int start = 0;
    std::vector<std::string> order;            // the files to rename, in the run's order
    std::map<std::string, std::string> wanted; // old name -> the name it is meant to get
};

Expectation Expect(const Options& o, const std::vector<std::string>& items,
                   const std::string& folder) {
    Expectation e;
    if (!o.changeExt && o.prefix.empty() && o.useCurrentName && !o.autoNumber && o.suffix.empty() &&
        !o.nameLower && !o.nameUpper && !o.extLower && !o.extUpper) {
        e.outcome = Outcome::NoRenaming;
        return e;
    }
    if (o.prefix.find('/') != std::string::npos || o.suffix.find('/') != std::string::npos ||
        (o.changeExt && o.newExt.find('/') != std::string::npos)) {
        e.outcome = Outcome::Refused;
        return e;
    }
    // A prefix that would hide every renamed file.
    if (Trimmed(o.prefix).rfind('.', 0) == 0) {
        e.outcome = Outcome::HidingPrefix;
        return e;
    }
    tolvane::FolderListing listing; // only for the order, which has tests of its own
    if (listing.Open(CString(folder))) {
        ADD_FAILURE() << "cannot list " << folder;
        return e;
    }
    for (int i = 0; i < listing.GetCount(); ++i) {
        std::string name(listing.GetName(i));
        if (IsFile(folder, name) && (o.scope == 0 || Listed(SplitName(name).ext, items))) {
            e.order.push_back(name);
        }
    }
    if (e.order.empty()) {
        e.outcome = o.scope == 0 ? Outcome::NoFiles : Outcome::NoSelectedFiles;
        return e;
    }
    e.start = StartValue(o.startNumber);
    const int limit = static_cast<int>(e.order.size()) + e.start;
    std::string newExt = Trimmed(o.newExt);
    if (!newExt.empty() && newExt[0] != '.') {
        newExt = "." + newExt;
    }
    int number = e.start;
    for (const std::string& name : e.order) {
        Split split = SplitName(name);
        CString current(split.base);
        if (o.nameLower) {
            current.MakeLower();
        }
        if (o.nameUpper) {
            current.MakeUpper();
        }
        std::string base = Trimmed(o.prefix);
        if (o.useCurrentName) {
            base += current.str();
        }
        if (o.autoNumber) {
            base += ExpectedNumber(number, limit);
        }
        base += Trimmed(o.suffix);
        CString ext(o.changeExt ? newExt : split.ext);
        if (o.extLower) {
            ext.MakeLower();
        }
        if (o.extUpper) {
            ext.MakeUpper();
        }
        std::string full = base + (o.changeExt ? "" : ".") + ext.str();
        // The file system of the original keeps no trailing dot; neither do we.
        while (!full.empty() && full.back() == '.') {
            full.pop_back();
        }
        e.wanted[name] = full;
        ++number;
    }
    return e;
}

// What the seeds did, for the closing line.
struct Figures {
    long seeds = 0;
    long runs = 0;    // runs that renamed
    long aborted = 0; // of which stopped by Cancel
    long refused = 0; // runs that said why they would not rename
    long files = 0;   // files the runs renamed or tried to
    long errors = 0;  // error boxes
};

// One seed: a folder, an option set, a run, and the checks.
void RunSeed(uint32_t seed, Figures* pFigures) {
    Random rnd(seed * 2654435761u + 12345u);
    ScopedConfigHome home;
    TempFolder root;
    const std::string work = root.file("work");
    const std::string sentinel = root.file("sentinel");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(sentinel.c_str(), 0755), 0);
    // A sibling the run must never touch, with names that look like what the run makes.
    for (const char* name : {"keep.jpg", "Trip1.jpg", "1.jpg", "x (2).jpg"}) {
        root.write(std::string("sentinel/") + name);
    }
    root.mkdir("sentinel/sub");
    root.write("sentinel/sub/deep.jpg");

    Options options = RandomOptions(rnd, work);
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ApplyOptions(dlg, options);
    std::vector<std::string> items;
    for (int i = 0; i < dlg.m_cbExtensions.GetCount(); ++i) {
        CString item;
        dlg.m_cbExtensions.GetLBText(i, item);
        items.push_back(item.str());
    }

    Folder folder(work);
    int nContent = 0;
    auto content = [&]() {
        return "#" + std::to_string(nContent++) + "#" + std::to_string(rnd.below(1000));
    };
    FillRandomFolder(rnd, folder, content);
    // Files that already hold names the run will want.
    if (rnd.chance(50)) {
        Expectation first = Expect(options, items, work);
        for (size_t i = 0, n = 1 + rnd.below(3); i < n && !first.wanted.empty(); ++i) {
            auto it = first.wanted.begin();
            std::advance(it, static_cast<long>(rnd.below(first.wanted.size())));
            std::string target = it->second;
            if (rnd.chance(25)) {
                size_t dot = target.rfind('.');
                dot = (dot == std::string::npos || dot == 0) ? target.size() : dot;
                target.insert(dot, " (2)");
            }
            folder.add(target, rnd.chance(15) ? 'd' : 'f', content());
        }
    }

    const Expectation expected = Expect(options, items, work);
    const auto before = Photograph(root.path());

    // The user: Yes to the question mostly, OK to an error box mostly.
    std::string cancelledFor;
    BoxAnswerer boxes([&](const std::string& text, unsigned type) {
        if (type == MB_YESNO) {
            return rnd.chance(5) ? IDNO : IDYES;
        }
        if (type == MB_OKCANCEL) {
            if (rnd.chance(15)) {
                cancelledFor = text;
                return IDCANCEL;
            }
            return IDOK;
        }
        return IDOK;
    });
    PressRename(dlg);
    const auto after = Photograph(root.path());

    // What the run told the user.
    const std::vector<Box>& shown = boxes.boxes();
    bool bAsked = false;
    bool bYes = false;
    for (const Box& box : shown) {
        if (box.type == MB_YESNO) {
            EXPECT_FALSE(bAsked) << "asked twice";
            bAsked = true;
            bYes = box.answer == IDYES;
            EXPECT_EQ(
                box.text.rfind("Total files to rename: " + std::to_string(expected.order.size()) +
                                   "    Folder: " + options.folder + "     New name format: ",
                               0),
                0u)
                << box.text;
        }
    }
    switch (expected.outcome) {
    case Outcome::NoRenaming:
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Checking only 'Use current file name' does no renaming!");
        break;
    case Outcome::Refused:
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("\"/\""), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find("Nothing was renamed"), std::string::npos) << shown[0].text;
        break;
    case Outcome::HidingPrefix:
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.rfind("The prefix may not begin with \".\"", 0), 0u)
            << shown[0].text;
        break;
    case Outcome::NoFiles:
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "There are no files to rename?");
        break;
    case Outcome::NoSelectedFiles:
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "There are no selected files to rename?");
        break;
    case Outcome::Asked:
        EXPECT_TRUE(bAsked) << "the run did not ask before renaming";
        break;
    }
    const bool bRenaming = expected.outcome == Outcome::Asked && bYes;
    std::set<std::string> failed; // files whose rename an error box reported
    bool bAborted = false;
    for (const Box& box : shown) {
        if (box.type == MB_YESNO || expected.outcome != Outcome::Asked) {
            continue;
        }
        EXPECT_TRUE(bRenaming) << "a box after No: " << box.text;
        EXPECT_FALSE(bAborted) << "a box after \"Aborted!\": " << box.text;
        if (box.text == "Aborted!") {
            EXPECT_FALSE(cancelledFor.empty()) << "aborted without a Cancel";
            bAborted = true;
            continue;
        }
        EXPECT_EQ(box.type, static_cast<unsigned>(MB_OKCANCEL)) << "unexpected box: " << box.text;
        bool bKnown = false;
        for (const std::string& name : expected.order) {
            if (box.text.rfind(ErrorPrefixFor(name), 0) == 0) {
                failed.insert(name);
                bKnown = true;
            }
        }
        EXPECT_TRUE(bKnown) << "an error box for no file of the run: " << box.text;
        ++pFigures->errors;
    }
    EXPECT_EQ(bAborted, !cancelledFor.empty()) << "Cancel in an error box must abort the run";
    if (bRenaming) {
        EXPECT_EQ(boxes.sounds().size(), bAborted ? 0u : 1u);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_PROGRESS)->IsWindowVisible());
    } else {
        EXPECT_TRUE(boxes.sounds().empty());
    }

    // Nothing outside the folder changed, nor inside its subfolders; the folder itself holds
    // as many entries as before.
    std::map<std::string, Node> movable; // old name -> entry of the folder itself
    for (const auto& [path, node] : before) {
        bool bTop = path.rfind("work/", 0) == 0 && path.find('/', 5) == std::string::npos;
        if (bTop && node.kind != 'd') {
            movable[path.substr(5)] = node;
        } else {
            auto it = after.find(path);
            EXPECT_TRUE(it != after.end() && it->second == node) << "changed: " << Shown(path);
        }
    }
    std::map<std::string, std::string> newNameOf; // old name -> name afterwards
    std::map<std::pair<char, std::string>, std::string> oldNameBy;
    for (const auto& [name, node] : movable) {
        oldNameBy[{node.kind, node.kind == 'o' ? name : node.data}] = name;
    }
    for (const auto& [path, node] : after) {
        bool bTop = path.rfind("work/", 0) == 0 && path.find('/', 5) == std::string::npos;
        if (!bTop || node.kind == 'd') {
            EXPECT_TRUE(before.count(path)) << "appeared: " << Shown(path);
            continue;
        }
        std::string name = path.substr(5);
        auto it = oldNameBy.find({node.kind, node.kind == 'o' ? name : node.data});
        if (it == oldNameBy.end()) {
            ADD_FAILURE() << "an entry that was not there before: " << Shown(name);
            continue;
        }
        EXPECT_TRUE(newNameOf.emplace(it->second, name).second)
            << "the content of " << Shown(it->second) << " is there twice";
    }
    for (const auto& [old, node] : movable) {
        auto it = newNameOf.find(old);
        if (it == newNameOf.end()) {
            ADD_FAILURE() << "LOST: " << Shown(old);
            continue;
        }
        const std::string& now = it->second;
        auto wanted = expected.wanted.find(old);
        if (!bRenaming || wanted == expected.wanted.end()) {
            EXPECT_EQ(now, old) << "renamed although it was not to be";
            continue;
        }
        ++pFigures->files;
        if (failed.count(old)) {
            EXPECT_EQ(now, old) << "an error was shown, yet the file moved";
            continue;
        }
        if (now == old && bAborted) {
            continue; // the run stopped before it, or at it
        }
        EXPECT_TRUE(IsCollisionNameOf(now, wanted->second))
            << Shown(old) << " is now " << Shown(now) << ", meant to be " << Shown(wanted->second);
    }
    pFigures->runs += bRenaming ? 1 : 0;
    pFigures->aborted += bAborted ? 1 : 0;
    pFigures->refused += expected.outcome != Outcome::Asked ? 1 : 0;
    if (bRenaming && !bAborted) {
        EXPECT_EQ(dlg.m_nNextNumber, expected.start + static_cast<int>(expected.order.size()));
    }
}

class NoLoss : public ::testing::TestWithParam<int> {};

TEST_P(NoLoss, EveryFileIsThereExactlyOnce) {
    const int shard = GetParam();
    long nSeeds = EnvNumber("TOLVANE_SEEDS", EnvNumber("TOLVANE_LONG", 0) ? 1500 : 75);
    long nOnly = EnvNumber("TOLVANE_SEED", -1);
    Figures figures;
    for (long i = 0; i < nSeeds; ++i) {
        uint32_t seed = static_cast<uint32_t>(i * kShards + shard);
        if (nOnly >= 0) {
            if (shard != 0 || i > 0) {
                break;
            }
            seed = static_cast<uint32_t>(nOnly);
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        RunSeed(seed, &figures);
        ++figures.seeds;
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " failed; TOLVANE_SEED=" << seed
                          << " runs it alone";
            break;
        }
    }
    std::printf("[ figures  ] seeds run: %ld (%ld renaming runs, %ld of them cancelled; %ld "
                "refused with a message), files renamed or tried: %ld, error boxes: %ld, files "
                "lost: %s\n",
                figures.seeds, figures.runs, figures.aborted, figures.refused, figures.files,
                figures.errors, HasFailure() ? "see the failures above" : "0");
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoLoss, ::testing::Range(0, kShards));

} // namespace
