/*
 * Builds the random input of the rename tests: awkward file names, sets of dialog options, and
 * folders filled with files, directories, links and pipes. What is random comes from the caller's
 * Random, so a seed replays the same case only while the draws keep their number and order; a draw
 * added or moved changes what an old seed stands for. Names are drawn against the set the Folder
 * has recorded so far, which lets a new name be a case twin of an earlier one. Folder::add creates
 * the entry on disk and records it only on success, and the filling loop draws again after a
 * refusal.
 */
#include "RandomFolders.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::reliability {

namespace {

// Pieces of awkward names: case twins, several dots, spaces, letters whose case changes their
// length, combining marks, bytes that are not UTF-8, and names that look like results.
const std::vector<std::string> kStems = {"IMG_0001",
                                         "IMG_2",
                                         "IMG_10",
                                         "a",
                                         "A",
                                         "photo",
                                         "Photo",
                                         "Trip01",
                                         "Trip1",
                                         "1",
                                         "01",
                                         "x (2)",
                                         "x",
                                         "caf\xc3\xa9",
                                         "CAF\xc3\x89",
                                         "\xe6\x97\xa5\xe6\x9c\xac",
                                         "Stra\xc3\x9f"
                                         "e",
                                         "\xc4\xb0stanbul",
                                         "\xc7\x85"
                                         "emal",
                                         "with space",
                                         " lead",
                                         "trail ",
                                         "many.dots.in",
                                         "e\xcc\x81t\xc3\xa9",
                                         "\xce\xa9",
                                         "\xf0\x9f\x98\x80",
                                         "\xff\xfe",
                                         "bad\x80"
                                         "byte",
                                         "\xc3",
                                         "\xe2\x84\xaa"
                                         "elvin",
                                         "\xe1\xba\x9e"
                                         "ig",
                                         "tab\there",
                                         "back\\slash"};
const std::vector<std::string> kExtensions = {"jpg",        "JPG",  "Jpg",    "png",       "PNG",
                                              "txt",        "gz",   "tar.gz", "jpeg",      "tif",
                                              "\xc4\xb4PG", "\xe9", "bak",    "J\xc3\x89G"};
// Whole names, extension included, of the kind a run gives out itself, so that files already there
// can stand in the way of new names.
const std::vector<std::string> kResultLike = {
    "1.jpg",        "01.jpg",    "001.JPG",    "Trip01.jpg", "Trip1.JPG", "x (2).jpg", "1 (2).jpg",
    "Trip (3).png", "99999.jpg", "100000.jpg", "2.JPG",      "0.png",     "a.jpg",     "A.JPG"};

// The repeated empty string is a weight: 3 of the 14 entries leave the prefix out. Removing the
// repeats would make such runs rarer.
const std::vector<std::string> kPrefixes = {"",
                                            "",
                                            "",
                                            "Trip",
                                            "  A ",
                                            " ",
                                            "\xc3\xbc-",
                                            "x (",
                                            ".",
                                            "1",
                                            "\xe6\x97\xa5\xe6\x9c\xac",
                                            "Trip01",
                                            "IMG_",
                                            "\xff"};
const std::vector<std::string> kSuffixes = {"",     "",     "",         "_s", " B",
                                            " (2)", ".bak", "\xc3\xa9", "  ", "."};
// Text as typed into the field, so empty, signed, padded and non-numeric entries belong here.
const std::vector<std::string> kStartNumbers = {"1",  "1",   "0",  "",   "abc", "-5", "99999",
                                                "98", "007", " 3", "+2", "12x", "-0"};
const std::vector<std::string> kNewExtensions = {
    "jpg",        "JPG",    ".png",         "",       "..",         ".", " ",
    "          ", "  jpg ", "\xe6\x97\xa5", "tar.gz", ".J\xc3\x89G"};
// Some items differ from an entry of kExtensions only by case, dots or spaces, which tries how the
// list is matched.
const std::vector<std::string> kListItems = {"jpg", "JPG", ".jpg",  "png",   "txt",        ".",
                                             "gz",  "tar", "  jpg", "..jpg", "\xc4\xb4pg", "jpeg"};

// Flips about half of the ASCII letters; bit 0x20 is all that separates the cases, as in 'a' 0x61
// and 'A' 0x41. Bytes of multi-byte characters are left alone. With no letter flipped the name
// comes back unchanged, and Folder::add then refuses it as a duplicate.
std::string WithCaseFlipped(const std::string& name, Random& rnd) {
    std::string twin = name;
    for (char& c : twin) {
        if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && rnd.chance(50)) {
            c ^= 0x20;
        }
    }
    return twin;
}

} // namespace

// Stem and extension are drawn before the shape is chosen, even for shapes that drop them. Values
// 7 to 11 of the switch reach the default, so 5 names in 12 are a plain stem and extension. The
// result may already be taken; the caller has to cope with that.
std::string RandomName(Random& rnd, const std::set<std::string>& taken) {
    std::string stem = rnd.pick(kStems);
    std::string ext = rnd.pick(kExtensions);
    switch (rnd.below(12)) {
    case 0:
        return stem; // no dot
    case 1:
        return "." + stem + (rnd.chance(50) ? "." + ext : ""); // hidden
    case 2:
        return stem + "."; // a dot and nothing after it
    case 3:
        return stem + (rnd.chance(50) ? ".." : ".x.y.") + ext; // several dots
    case 4: {
        // 250 to 255 bytes, cut on a character boundary
        size_t length = 250 + rnd.below(6);
        std::string tail = "." + ext;
        std::string name = stem;
        // A step adds one or two bytes, so the name can come out one byte too long: for length 250
        // and ".jpg", 245 bytes plus a two-byte letter plus the tail make 251. The loop below
        // takes bytes from just before the tail, which keeps the extension whole.
        while (name.size() + tail.size() < length) {
            name += rnd.chance(30) ? "\xc3\xa9" : "a";
        }
        name += tail;
        while (name.size() > length || !tolvane::text::IsUnitBoundary(name, name.size())) {
            name.erase(name.size() - tail.size() - 1, 1);
        }
        return name;
    }
    case 5:
        return rnd.pick(kResultLike);
    case 6:
        // With no names yet there is nothing to twin, and below(0) would have no valid index to
        // give, so this case falls through to a plain name.
        if (!taken.empty()) {
            auto it = taken.begin();
            std::advance(it, static_cast<long>(rnd.below(taken.size())));
            return WithCaseFlipped(*it, rnd);
        }
        [[fallthrough]];
    default:
        return stem + "." + ext;
    }
}

// The options are not filtered for validity: a slash or an odd start number may stay in. RunSeed
// ends the seed early when no confirmation appears.
Options RandomOptions(Random& rnd, const std::string& folder) {
    Options o;
    o.folder = rnd.chance(20) ? folder + "/" : folder;
    o.prefix = rnd.pick(kPrefixes);
    o.suffix = rnd.pick(kSuffixes);
    if (rnd.chance(3)) {
        (rnd.chance(50) ? o.prefix : o.suffix) = rnd.chance(50) ? "a/b" : "/";
    }
    // Half of the draws use both the current name and a number, a quarter each use one alone;
    // having neither is left out.
    switch (rnd.below(4)) {
    case 0:
        o.useCurrentName = true;
        o.autoNumber = false;
        break;
    case 1:
        o.useCurrentName = false;
        o.autoNumber = true;
        break;
    default:
        o.useCurrentName = true;
        o.autoNumber = true;
        break;
    }
    o.startNumber = rnd.pick(kStartNumbers);
    // Values 0 and 3 both leave the case as it is, and lower and upper can't be set together.
    // Without the current name, no draw is made here.
    if (o.useCurrentName) {
        int nameCase = static_cast<int>(rnd.below(4));
        o.nameLower = nameCase == 1;
        o.nameUpper = nameCase == 2;
    }
    int extCase = static_cast<int>(rnd.below(4));
    o.extLower = extCase == 1;
    o.extUpper = extCase == 2;
    o.changeExt = rnd.chance(25);
    if (o.changeExt) {
        o.newExt = rnd.chance(3) ? "x/y" : rnd.pick(kNewExtensions);
    }
    o.scope = rnd.chance(50) ? 0 : 1;
    o.extensions.clear();
    size_t nItems = rnd.below(5);
    for (size_t i = 0; i < nItems; ++i) {
        o.extensions.push_back(rnd.pick(kListItems));
    }
    return o;
}

// Refuses what can't be a single directory entry, and names already recorded. That check is byte
// for byte, so case twins pass. The meaning of data depends on kind: the content of a file, the
// content of the file inside a directory, or the target of a link; a pipe ignores it.
bool Folder::add(const std::string& name, char kind, const std::string& data) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
        name.find('/') != std::string::npos || m_names.count(name) != 0) {
        return false;
    }
    std::string full = m_path + "/" + name;
    bool bOk = false;
    switch (kind) {
    case 'f': {
        // The x makes fopen fail on an existing file instead of emptying it.
        FILE* pFile = fopen(full.c_str(), "wbx");
        bOk = pFile && fwrite(data.data(), 1, data.size(), pFile) == data.size();
        if (pFile) {
            // fclose stands first so that it runs even after a short write, and its result counts
            // because buffered data may only reach the disk here.
            bOk = fclose(pFile) == 0 && bOk;
        }
        break;
    }
    case 'd':
        bOk = mkdir(full.c_str(), 0755) == 0;
        if (bOk) {
            FILE* pFile = fopen((full + "/inside.jpg").c_str(), "wb");
            bOk = pFile && fputs(data.c_str(), pFile) >= 0;
            if (pFile) {
                fclose(pFile);
            }
        }
        break;
    case 'l':
        bOk = symlink(data.c_str(), full.c_str()) == 0;
        break;
    case 'o':
        bOk = mkfifo(full.c_str(), 0644) == 0;
        break;
    }
    if (bOk) {
        m_names.insert(name);
    }
    return bOk;
}

void FillRandomFolder(Random& rnd, Folder& folder, const std::function<std::string()>& content) {
    size_t nFiles = 1 + rnd.below(rnd.chance(10) ? 120 : 30);
    // Counts recorded names, not attempts, so duplicates are made up for. The folder must be
    // writable, or the loop has no end.
    while (folder.names().size() < nFiles) {
        folder.add(RandomName(rnd, folder.names()), 'f', content());
    }
    // Things that are not files to rename, or links that are renamed as links.
    if (rnd.chance(30)) {
        folder.add(rnd.chance(50) ? "album" : "Trip1.jpg", 'd', content());
    }
    if (rnd.chance(30)) {
        // Resolved from the link's own folder, so the caller must put "sentinel" beside it, as
        // RunSeed does.
        folder.add("outside.jpg", 'l', "../sentinel/keep.jpg");
    }
    if (rnd.chance(20)) {
        folder.add("dangling.jpg", 'l', "nowhere.jpg");
    }
    if (rnd.chance(20) && !folder.names().empty()) {
        // Points at a neighbour the run may itself rename, while the link's text stays the same.
        folder.add("inside link.jpg", 'l', *folder.names().begin());
    }
    if (rnd.chance(15)) {
        folder.add("pipe.jpg", 'o', {});
    }
}

} // namespace tolvane::reliability
