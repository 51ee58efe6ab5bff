// The rules that pick the files of a run and build their new names, each checked on its own
// against a table of cases, on a value of the form's fields: these are the steps the run takes,
// not what a user types, and no dialog is needed for them.
#include "engine/FormFields.h"
#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "engine/RenamePass.h"
#include "engine/RunOptions.h"
#include "engine/RunWords.h"
#include "platform/files/FolderListing.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

using tolvane::test::TempFolder;

namespace {

// The rules on a value of the form's fields, as the run takes them, without a dialog; beside it
// the fields the run sets before it names a file (the next number, the limit, the current name,
// the dotted replacement).
class NamingRulesTest : public ::testing::Test {
protected:
    void SetList(const std::vector<const char*>& items) {
        m_form.extensionItems.assign(items.begin(), items.end());
    }

    // The pieces of a new name, as the run leaves them before it builds one.
    struct Pieces {
        const char* prefix;
        int useCurrentName;
        const char* currentName;
        int nameLower;
        int nameUpper;
        int autoNumber;
        int next;
        int limit;
        const char* suffix;
    };
    void SetPieces(const Pieces& p) {
        m_form.strPrefix = p.prefix;
        m_form.bUseCurrentName = p.useCurrentName;
        m_strCurrentName = p.currentName;
        m_form.bNameLower = p.nameLower;
        m_form.bNameUpper = p.nameUpper;
        m_form.bAutoNumber = p.autoNumber;
        m_nNextNumber = p.next;
        m_nNumberLimit = p.limit;
        m_form.strSuffix = p.suffix;
    }

    tolvane::RunOptions Options() const {
        return tolvane::OptionsFromForm(m_form, m_nNextNumber, m_nNumberLimit, m_strNewExtDotted);
    }

    // The new base name of the current name under the next number, and the pieces as the run
    // keeps them once a file had its name made: prefix and suffix trimmed, the current name
    // case-changed.
    CString BuildNewBaseName() {
        const tolvane::RunOptions options = Options();
        const CString strName = tolvane::NewBaseName(options, m_strCurrentName, m_nNextNumber);
        m_form.strPrefix = options.strPrefix;
        m_form.strSuffix = options.strSuffix;
        m_strCurrentName = tolvane::CurrentNameAsUsed(options, m_strCurrentName);
        return strName;
    }

    CString BuildNameFormatSummary() const {
        return tolvane::NameFormatSummary(m_form, m_strCurrentName, m_nNextNumber, m_nNumberLimit);
    }

    int IsListedExtension(const CString& strExtension) const {
        return tolvane::IsListedExtension(Options().listedExtensions, strExtension) ? 1 : 0;
    }

    tolvane::FormFields m_form;
    int m_nNextNumber = 0;
    int m_nNumberLimit = 0;
    CString m_strCurrentName;
    CString m_strNewExtDotted;
};

TEST_F(NamingRulesTest, FormatNumberTakesItsWidthFromTheLimit) {
    struct Case {
        int number;
        int limit;
        const char* expected;
    };
    const Case cases[] = {
        // Start 1 with 9 files: limit 10, width 2.
        {1, 10, "01"},
        {9, 10, "09"},
        // Start 1 with 8 files: limit 9, width 1.
        {1, 9, "1"},
        {8, 9, "8"},
        // Start 1 with 99 files: limit 100, width 3.
        {1, 100, "001"},
        {99, 100, "099"},
        // Start 5 with 20 files: limit 25.
        {5, 25, "05"},
        {24, 25, "24"},
        // Start 98 with 3 files: limit 101, width 3.
        {98, 101, "098"},
        {99, 101, "099"},
        {100, 101, "100"},
        // Start 0 (or an empty start number) with 10 files: limit 10.
        {0, 10, "00"},
        {9, 10, "09"},
        // Start -2 with 3 files: limit 1, width 1, the sign is cut off.
        {-2, 1, "2"},
        {-1, 1, "1"},
        {0, 1, "0"},
        // The width steps exactly past 9, 99, 999, 9999 and 99999.
        {7, 0, "7"},
        {7, -5, "7"},
        {7, 9, "7"},
        {7, 10, "07"},
        {7, 99, "07"},
        {7, 100, "007"},
        {7, 999, "007"},
        {7, 1000, "0007"},
        {7, 9999, "0007"},
        {7, 10000, "00007"},
        {7, 99999, "00007"},
        {7, 100000, "000007"},
        {7, 1000000, "000007"},
        {7, INT_MAX, "000007"},
        // More digits than the width: only the last ones stay.
        {1234567, 1000001, "234567"},
        {123, 10, "23"},
        {INT_MAX, 1000000, "483647"},
        // A negative number keeps its sign when the width has room for it, zeros go in front.
        {-123, 1000, "-123"},
        {-5, 100, "0-5"},
        {-123, 100, "123"},
        {INT_MIN, 1000000, "483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << c.number << ", limit " << c.limit);
        EXPECT_EQ(tolvane::FormatNumber(c.number, c.limit), c.expected);
    }
}

TEST_F(NamingRulesTest, BuildNewBaseNameChainsThePiecesAndTrimsThem) {
    struct Case {
        Pieces pieces;
        const char* expected;
        // The fields afterwards: prefix and suffix trimmed, the current name case-changed.
        const char* prefixAfter;
        const char* suffixAfter;
        const char* currentAfter;
    };
    const Case cases[] = {
        // Prefix and suffix are trimmed, and stay trimmed in their fields.
        {{"  A ", 1, "x", 0, 0, 1, 1, 2, " B"}, "Ax1B", "A", "B", "x"},
        {{"\t\r\nA\v\f", 0, "x", 0, 0, 1, 1, 2, "\n B \t"}, "A1B", "A", "B", "x"},
        // A prefix or suffix of blanks only is no piece at all.
        {{"   ", 1, "x", 0, 0, 0, 1, 2, " \t "}, "x", "", "", "x"},
        // Each piece on its own.
        {{"Trip", 0, "x", 0, 0, 0, 1, 2, ""}, "Trip", "Trip", "", "x"},
        {{"", 1, "IMG_2", 0, 0, 0, 1, 2, ""}, "IMG_2", "", "", "IMG_2"},
        {{"", 0, "x", 0, 0, 1, 7, 10, ""}, "07", "", "", "x"},
        {{"", 0, "x", 0, 0, 0, 1, 2, "_a"}, "_a", "", "_a", "x"},
        {{"", 0, "x", 0, 0, 0, 1, 2, ""}, "", "", "", "x"},
        // All of them, in their order.
        {{"Trip", 1, "Beach", 0, 0, 1, 3, 13, "_a"}, "TripBeach03_a", "Trip", "_a", "Beach"},
        // Case options act on the current name only, and change its field in place.
        {{"Ab", 1, "MiXeD", 1, 0, 1, 1, 2, "Ef"}, "Abmixed1Ef", "Ab", "Ef", "mixed"},
        {{"Ab", 1, "MiXeD", 0, 1, 1, 1, 2, "Ef"}, "AbMIXED1Ef", "Ab", "Ef", "MIXED"},
        // Both set: lower first, then upper, so upper wins.
        {{"Ab", 1, "MiXeD", 1, 1, 0, 1, 2, "Ef"}, "AbMIXEDEf", "Ab", "Ef", "MIXED"},
        // Without the current name the case options change nothing.
        {{"Ab", 0, "MiXeD", 1, 0, 1, 1, 2, "Ef"}, "Ab1Ef", "Ab", "Ef", "MiXeD"},
        {{"Ab", 0, "MiXeD", 0, 1, 1, 1, 2, "Ef"}, "Ab1Ef", "Ab", "Ef", "MiXeD"},
        // Letters beyond ASCII change case; bytes that are not UTF-8 are kept as they are.
        {{"", 1,
          "\xc3\x89"
          "cole",
          1, 0, 0, 1, 2, ""},
         "\xc3\xa9"
         "cole",
         "",
         "",
         "\xc3\xa9"
         "cole"},
        {{"", 1, "caf\xe9", 0, 1, 0, 1, 2, ""}, "CAF\xe9", "", "", "CAF\xe9"},
        // A backslash is an ordinary character of a name here.
        {{"a\\b", 1, "x", 0, 0, 0, 1, 2, ""}, "a\\bx", "a\\b", "", "x"},
        // A number of the run's width, also a negative one cut to it.
        {{"P", 0, "x", 0, 0, 1, 98, 101, ""}, "P098", "P", "", "x"},
        {{"P", 0, "x", 0, 0, 1, -2, 1, ""}, "P2", "P", "", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected " << c.expected);
        SetPieces(c.pieces);
        EXPECT_EQ(BuildNewBaseName(), c.expected);
        EXPECT_EQ(m_form.strPrefix, c.prefixAfter);
        EXPECT_EQ(m_form.strSuffix, c.suffixAfter);
        EXPECT_EQ(m_strCurrentName, c.currentAfter);
    }
}

TEST_F(NamingRulesTest, SummaryShowsThePiecesAsTyped) {
    struct Case {
        Pieces pieces;
        const char* expected;
    };
    // The run sets the current name to "Current_Filename" before it builds the summary.
    const Case cases[] = {
        // Prefix "Trip", current name, numbering from 1, 12 files, no suffix.
        {{"Trip", 1, "Current_Filename", 0, 0, 1, 1, 13, ""}, "Trip + Current_Filename + 01"},
        // Numbering only from 7, 3 files (limit 10), suffix "_a".
        {{"", 0, "Current_Filename", 0, 0, 1, 7, 10, "_a"}, "07 + _a"},
        // Prefix and suffix are shown untrimmed.
        {{"  A ", 1, "Current_Filename", 0, 0, 1, 1, 2, " B"}, "  A  + Current_Filename + 1 +  B"},
        // No case change is shown.
        {{"", 1, "Current_Filename", 1, 0, 0, 1, 2, ""}, "Current_Filename"},
        {{"P", 0, "Current_Filename", 0, 0, 0, 1, 2, ""}, "P"},
        {{"", 0, "Current_Filename", 0, 0, 0, 1, 2, "S"}, "S"},
        {{"", 0, "Current_Filename", 0, 0, 1, 98, 101, ""}, "098"},
        {{"", 0, "Current_Filename", 0, 0, 0, 1, 2, ""}, ""},
        {{"   ", 1, "Current_Filename", 0, 0, 0, 1, 2, ""}, "    + Current_Filename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected \"" << c.expected << "\"");
        SetPieces(c.pieces);
        EXPECT_EQ(BuildNameFormatSummary(), c.expected);
        // The summary leaves the fields as they were.
        EXPECT_EQ(m_form.strPrefix, c.pieces.prefix);
        EXPECT_EQ(m_form.strSuffix, c.pieces.suffix);
        EXPECT_EQ(m_strCurrentName, "Current_Filename");
    }
}

TEST_F(NamingRulesTest, SummaryBuiltBeforeTheFirstFileStillShowsTheBlanks) {
    // The order of a run: summary first, then the new name of "x.txt".
    SetPieces({"  A ", 1, "Current_Filename", 0, 0, 1, 1, 2, " B"});
    EXPECT_EQ(BuildNameFormatSummary(), "  A  + Current_Filename + 1 +  B");
    m_strCurrentName = "x";
    EXPECT_EQ(BuildNewBaseName(), "Ax1B");
    EXPECT_EQ(m_form.strPrefix, "A");
    EXPECT_EQ(m_form.strSuffix, "B");
}

TEST_F(NamingRulesTest, IsListedExtensionIgnoresCaseAndOneLeadingDot) {
    struct Case {
        std::vector<const char*> list;
        const char* extension;
        int expected;
    };
    const Case cases[] = {
        {{"jpg"}, "jpg", 1},
        {{"jpg"}, "JPG", 1},
        {{"JPG"}, "jpg", 1},
        {{"jPg"}, "JpG", 1},
        {{".jpg"}, "jpg", 1},
        {{".jpg"}, "JPG", 1},
        // Only one dot is dropped.
        {{"..jpg"}, "jpg", 0},
        {{"..jpg"}, ".jpg", 1},
        // The item "." stands for files without an extension.
        {{"."}, "", 1},
        {{"."}, "jpg", 0},
        {{"jpg"}, "", 0},
        // Whole items only.
        {{"jpeg"}, "jpg", 0},
        {{"jp"}, "jpg", 0},
        {{"jpg"}, "jp", 0},
        {{"jpg"}, "jpg ", 0},
        {{}, "jpg", 0},
        {{}, "", 0},
        // Any item of the list, the last one too.
        {{"jpg", "bmp", "gif", "tga", "tif", "png"}, "Png", 1},
        {{"jpg", "bmp", "gif", "tga", "tif", "png"}, "tif", 1},
        {{"jpg", "bmp", "gif", "tga", "tif", "png"}, "txt", 0},
        // Case beyond ASCII.
        {{"\xc3\xa9t\xc3\xa9"}, "\xc3\x89T\xc3\x89", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "extension \"" << c.extension << "\", " << c.list.size() << " items");
        SetList(c.list);
        EXPECT_EQ(IsListedExtension(c.extension), c.expected);
    }
    // Nothing is cached: the list is read anew on each call.
    SetList({"jpg"});
    EXPECT_EQ(IsListedExtension("png"), 0);
    m_form.extensionItems.push_back("png");
    EXPECT_EQ(IsListedExtension("png"), 1);
    // ... and left as it was.
    EXPECT_EQ(m_form.extensionItems.size(), 2u);
}

TEST_F(NamingRulesTest, EntryTestSkipsDotsFoldersHiddenAndSystemEntries) {
    struct Case {
        const char* name;
        DWORD attributes;
        int scope;
        bool expected;
    };
    const Case cases[] = {
        {".", FILE_ATTRIBUTE_DIRECTORY, 0, false},
        {"..", FILE_ATTRIBUTE_DIRECTORY, 0, false},
        // The names alone already rule "." and ".." out.
        {".", FILE_ATTRIBUTE_NORMAL, 0, false},
        {"..", FILE_ATTRIBUTE_NORMAL, 0, false},
        {"a.jpg", FILE_ATTRIBUTE_NORMAL, 0, true},
        {"a.txt", FILE_ATTRIBUTE_NORMAL, 0, true},
        {"a.jpg", FILE_ATTRIBUTE_READONLY, 0, true},
        {"a.jpg", FILE_ATTRIBUTE_DIRECTORY, 0, false},
        {"a.jpg", FILE_ATTRIBUTE_HIDDEN, 0, false},
        {"a.jpg", FILE_ATTRIBUTE_SYSTEM, 0, false},
        {"a.jpg", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0, false},
        // Under the listed scope the extension decides.
        {"a.jpg", FILE_ATTRIBUTE_NORMAL, 1, true},
        {"a.JPG", FILE_ATTRIBUTE_NORMAL, 1, true},
        {"a.txt", FILE_ATTRIBUTE_NORMAL, 1, false},
        {"a.jpg", FILE_ATTRIBUTE_READONLY, 1, true},
        {"a.jpg", FILE_ATTRIBUTE_DIRECTORY, 1, false},
        {"a.jpg", FILE_ATTRIBUTE_HIDDEN, 1, false},
        {"a.jpg", FILE_ATTRIBUTE_SYSTEM, 1, false},
        // Names that look like a run's temporary names are the user's, to be renamed like any
        // other, and so is a temporary name whose token no journal of the user's holds (here
        // none): only such a token makes a run's mark (see RoleOfEntryTest).
        {"a.jpg.tolvane-0123456789abcdef0123456789abcdef-3", FILE_ATTRIBUTE_NORMAL, 0, true},
        {"a.jpg.tolvane-0123456789abcdef0123456789abcdef", FILE_ATTRIBUTE_NORMAL, 0, true},
        {"a.tolvane-0123456789abcdef0123456789abcdef-3.jpg", FILE_ATTRIBUTE_NORMAL, 1, true},
        {"a.jpg.tolvane-4711-3", FILE_ATTRIBUTE_NORMAL, 0, true},
        {"a.jpg.tolvane-4711", FILE_ATTRIBUTE_NORMAL, 0, true},
        {"a.tolvane-4711-3.jpg", FILE_ATTRIBUTE_NORMAL, 1, true},
    };
    SetList({"jpg"});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", attributes " << c.attributes << ", scope " << c.scope);
        m_form.nFileScope = c.scope;
        CString strExtension;
        int nBaseLength = 0;
        tolvane::SplitExtension(c.name, strExtension, nBaseLength);
        EXPECT_EQ(tolvane::IsQualifyingEntry(Options(), tolvane::FolderEntry{c.name, c.attributes},
                                             strExtension),
                  c.expected);
    }
}

TEST(RoleOfEntryTest, OnlyATemporaryNameWithTheTokenOfAJournalIsLeftOut) {
    const std::string journaled = "0123456789abcdef0123456789abcdef";
    const std::string other = "fedcba9876543210fedcba9876543210";
    tolvane::RunOptions options;
    options.journaledTokens = {other, journaled};
    struct Case {
        std::string name;
        tolvane::EntryRole role;
    };
    const Case cases[] = {
        {"a.jpg.tolvane-" + journaled + "-3", tolvane::EntryRole::UnderRunsTemporaryName},
        {"a.jpg.tolvane-" + other + "-12", tolvane::EntryRole::UnderRunsTemporaryName},
        // A token no journal holds, or none at all: an ordinary name.
        {"a.jpg.tolvane-0000000000000000ffffffffffffffff-3", tolvane::EntryRole::File},
        {"budget.xls.tolvane-99999-7", tolvane::EntryRole::File},
        {"a.jpg.tolvane-" + journaled, tolvane::EntryRole::File},
        {"a.jpg", tolvane::EntryRole::File},
        {".a.jpg.tolvane-" + journaled + "-3", tolvane::EntryRole::NotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tolvane::FolderEntry entry{CString(c.name), c.name[0] == '.'
                                                              ? DWORD{FILE_ATTRIBUTE_HIDDEN}
                                                              : DWORD{FILE_ATTRIBUTE_NORMAL}};
        EXPECT_EQ(tolvane::RoleOfEntry(options, entry), c.role);
        // Without the journals' tokens every name is the user's.
        EXPECT_EQ(tolvane::RoleOfEntry(tolvane::RunOptions{}, entry),
                  c.role == tolvane::EntryRole::NotAFile ? c.role : tolvane::EntryRole::File);
    }
}

TEST_F(NamingRulesTest, SplitExtensionCutsAtTheLastDot) {
    struct Case {
        const char* name;
        const char* extension;
        int baseLength;
    };
    const Case cases[] = {
        {"photo.jpg", "jpg", 5},
        {"archive.tar.gz", "gz", 11},
        {".profile", "profile", 0},
        {"README", "", 6},
        {"a.", "", 1},
        {"a..", "", 2},
        {"..jpg", "jpg", 1},
        {"", "", 0},
        {"IMG_0001.JPG", "JPG", 8},
        // Lengths are bytes: "é" counts two.
        {"caf\xc3\xa9.jpg", "jpg", 5},
        {"\xc3\xa9t\xc3\xa9", "", 5},
        {"caf\xe9.t\xe9t", "t\xe9t", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString strExtension = "left over";
        int nBaseLength = -7;
        tolvane::SplitExtension(c.name, strExtension, nBaseLength);
        EXPECT_EQ(strExtension, c.extension);
        EXPECT_EQ(nBaseLength, c.baseLength);
    }
}

TEST_F(NamingRulesTest, DottedExtensionTrimsAndPutsOneDotInFront) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"jpg", ".jpg"}, {" jpg ", ".jpg"}, {".jpg", ".jpg"},    {"", ""},         {"   ", ""},
        {".", "."},      {"..x", "..x"},    {"\tJPG\n", ".JPG"}, {" .gz ", ".gz"}, {"a b", ".a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << "\"");
        EXPECT_EQ(tolvane::DottedExtension(c.typed), c.expected);
    }
}

TEST_F(NamingRulesTest, ExtensionPartKeepsOrReplacesTheExtension) {
    struct Case {
        int changeExt;
        int extLower;
        int extUpper;
        // The file's own extension, or the dotted replacement when extensions are changed.
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 0, "jpg", ".jpg"},
        {0, 0, 0, "JpG", ".JpG"},
        {0, 1, 0, "JPG", ".jpg"},
        {0, 0, 1, "jpg", ".JPG"},
        // Both set: upper wins.
        {0, 1, 1, "Jpg", ".JPG"},
        // No extension of its own: a bare dot, which the rename drops.
        {0, 0, 0, "", "."},
        {0, 0, 1, "", "."},
        // A replacement brings its own dot, and takes the case options too.
        {1, 0, 0, ".jpg", ".jpg"},
        {1, 1, 0, ".JPG", ".jpg"},
        {1, 0, 1, ".jpg", ".JPG"},
        {1, 1, 1, ".Jpg", ".JPG"},
        {1, 0, 0, "", ""},
        {1, 0, 0, ".", "."},
        {1, 0, 0, "..x", "..x"},
        {0, 1, 0, "T\xc3\x89T", ".t\xc3\xa9t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "change " << c.changeExt << ", lower " << c.extLower << ", upper "
                     << c.extUpper << ", \"" << c.extension << "\"");
        m_form.bChangeExt = c.changeExt;
        m_form.bExtLower = c.extLower;
        m_form.bExtUpper = c.extUpper;
        m_strNewExtDotted = ".kept";
        EXPECT_EQ(tolvane::ExtensionPart(Options(), c.extension), c.expected);
        // The replacement itself is never case-changed.
        EXPECT_EQ(m_strNewExtDotted, ".kept");
    }
}

TEST_F(NamingRulesTest, RunOptionsTakeTheFieldsAsTheNamesCarryThem) {
    struct Case {
        int scopeField;
        tolvane::FileScope scope;
        int checkField;  // set in every check box of the form
        bool bUsedAsSet; // current name and number, which count only when exactly 1
        bool bCaseSet;   // the case changes and the replacement, which count when not 0
    };
    const Case cases[] = {
        {0, tolvane::FileScope::AllFiles, 1, true, true},
        {1, tolvane::FileScope::ListedExtensions, 0, false, false},
        // No scope button set, and values no check box leaves: no file qualifies then.
        {-1, tolvane::FileScope::Nothing, 2, false, true},
        {2, tolvane::FileScope::Nothing, 1, true, true},
    };
    // As the list's box holds them: sorted, ignoring case.
    SetList({".", "..gif", ".jpg", "png"});
    m_form.strPrefix = "  Trip ";
    m_form.strSuffix = "\t_a ";
    m_strNewExtDotted = ".x";
    m_nNextNumber = 7;
    m_nNumberLimit = 19;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << c.scopeField << ", checks " << c.checkField);
        m_form.nFileScope = c.scopeField;
        for (int* pCheck :
             {&m_form.bUseCurrentName, &m_form.bAutoNumber, &m_form.bNameLower, &m_form.bNameUpper,
              &m_form.bExtLower, &m_form.bExtUpper, &m_form.bChangeExt}) {
            *pCheck = c.checkField;
        }
        const tolvane::RunOptions options = Options();
        EXPECT_EQ(options.strPrefix, "Trip");
        EXPECT_EQ(options.strSuffix, "_a");
        EXPECT_EQ(options.scope, c.scope);
        EXPECT_EQ(options.bUseCurrentName, c.bUsedAsSet);
        EXPECT_EQ(options.bAutoNumber, c.bUsedAsSet);
        for (bool bCase : {options.bNameLower, options.bNameUpper, options.bExtLower,
                           options.bExtUpper, options.bChangeExt}) {
            EXPECT_EQ(bCase, c.bCaseSet);
        }
        EXPECT_EQ(options.strNewExtDotted, ".x");
        // One leading dot is dropped from each item, as the list is read.
        EXPECT_EQ(options.listedExtensions, (std::vector<CString>{"", ".gif", "jpg", "png"}));
        EXPECT_EQ(options.nStartNumber, 7);
        EXPECT_EQ(options.nNumberLimit, 19);
        // The fields stay as typed.
        EXPECT_EQ(m_form.strPrefix, "  Trip ");
    }
}

TEST(RenameWalkTest, GivesEveryQualifyingFileItsNameAndNumberUpToTheCount) {
    TempFolder folder;
    // A file under the temporary name of a journaled run is no file of the walk's.
    const std::string token = "0123456789abcdef0123456789abcdef";
    for (const std::string& name :
         {std::string("b.jpg"), std::string("a.JPG"), std::string(".hidden.jpg"),
          std::string("c.txt"), std::string("d.jpg"), "e.jpg.tolvane-" + token + "-3"}) {
        folder.write(name);
    }
    folder.mkdir("dir.jpg");
    tolvane::FolderListing listing;
    ASSERT_EQ(listing.Open(CString(folder.path() + "/")), std::error_code());

    tolvane::RunOptions options;
    options.strPrefix = "P";
    options.bUseCurrentName = true;
    options.bNameUpper = true;
    options.bAutoNumber = true;
    options.bExtLower = true;
    options.scope = tolvane::FileScope::ListedExtensions;
    options.listedExtensions = {"jpg"};
    options.nStartNumber = 7;
    options.nNumberLimit = 10;
    options.journaledTokens = {token};

    struct Case {
        int nCount;
        int nStopAt;                      // visit asks to stop at this file (1 the first), 0 never
        std::vector<std::string> visited; // "old>new#number"
        int nSteps; // c.txt is past the name tests: it takes a step, and no number
        bool bStopped;
    };
    const Case cases[] = {
        {3, 0, {"a.JPG>PA07.jpg#7", "b.jpg>PB08.jpg#8", "d.jpg>PD09.jpg#9"}, 4, false},
        {10, 0, {"a.JPG>PA07.jpg#7", "b.jpg>PB08.jpg#8", "d.jpg>PD09.jpg#9"}, 4, false},
        {2, 0, {"a.JPG>PA07.jpg#7", "b.jpg>PB08.jpg#8"}, 2, false},
        {0, 0, {}, 0, false},
        // A file that visit stops at has used up its number too.
        {3, 2, {"a.JPG>PA07.jpg#7", "b.jpg>PB08.jpg#8"}, 2, true},
        {3, 3, {"a.JPG>PA07.jpg#7", "b.jpg>PB08.jpg#8", "d.jpg>PD09.jpg#9"}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.nCount << ", stop at " << c.nStopAt);
        std::vector<std::string> visited;
        int nSteps = 0;
        const tolvane::WalkEnd end = tolvane::ForEachFileToRename(
            listing, options, c.nCount, tolvane::FolderCase::Sensitive, [&] { ++nSteps; },
            [&](const tolvane::FileToRename& file) {
                visited.push_back(file.entry.cFileName.str() + ">" + file.strTo.str() + "#" +
                                  std::to_string(file.nNumber));
                return static_cast<int>(visited.size()) != c.nStopAt;
            });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(nSteps, c.nSteps);
        EXPECT_EQ(end.bStopped, c.bStopped);
        EXPECT_EQ(end.nVisited, static_cast<int>(c.visited.size()));
        if (c.visited.empty()) {
            EXPECT_EQ(end.nLast, -1);
        } else {
            ASSERT_GE(end.nLast, 0);
            const std::string last = c.visited.back();
            EXPECT_EQ(std::string(listing.GetName(end.nLast)), last.substr(0, last.find('>')));
        }
    }
}

} // namespace
