// The stored settings: what a start reads from the file, what it writes at once, what OK
// stores, and what the next start gets; then the faults of the store (a file or folder in the
// way, a folder that cannot be written, a write cut short, two dialogs saving, the file
// changing behind a dialog's back).
#include "settings/Settings.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/window/Button.h"
#include "support/Boxes.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "ui/RenameDlg.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using tolvane::test::ScopedConfigHome;

namespace {

using Items = std::vector<std::string>;

const Items kDefaults = {"bmp", "gif", "jpg", "png", "tga", "tif"};
constexpr const char* kDefaultText = "bmp;gif;jpg;png;tga;tif;";
// The starting folder of our platform (the root folder, in place of "C:\").
constexpr const char* kStart = "/";
constexpr const char* kFolder = "/data/photos";
constexpr const char* kTooLongPrompt = "Enter no more than 200 characters.";

std::string Repeat(const std::string& piece, int nTimes) {
    std::string result;
    for (int i = 0; i < nTimes; ++i) {
        result += piece;
    }
    return result;
}

bool IsUtf8(const std::string& bytes) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(data).toUtf8() == data;
}

// One value as the store writes it: text in the quoting of Qt's settings files (quoted when
// it holds ";", "," or "=" or starts or ends with a space; "\" and '"' escaped; a leading "@"
// doubled), and bytes that are not UTF-8 as @ByteArray(...) with \xHH escapes.
std::string IniValue(const std::string& value) {
    std::string out;
    if (!IsUtf8(value)) {
        out = "@ByteArray(";
        for (unsigned char c : value) {
            if (c >= 0x80) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + ")";
    }
    bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ');
    if (!value.empty() && value.front() == '@') {
        out += '@';
    }
    for (char c : value) {
        if (c == ';' || c == ',' || c == '=') {
            quote = true;
        }
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return quote ? "\"" + out + "\"" : out;
}

// The whole file as the store writes it with these two values.
std::string Ini(const std::string& exts, const std::string& folder) {
    return "[General]\nFileExts=" + IniValue(exts) + "\nFolderPath=" + IniValue(folder) + "\n";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<no file>";
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

std::string StoreFolder(const ScopedConfigHome& home) {
    return home.path() + "/Corvell Software";
}

void WriteSettings(const ScopedConfigHome& home, const std::string& content) {
    ::mkdir(StoreFolder(home).c_str(), 0755);
    WriteFile(home.settingsFile(), content);
}

// The entries of a folder, "." and ".." left out, sorted.
Items Entries(const std::string& path) {
    return tolvane::test::ReadNames(path).value_or({});
}

ino_t Inode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SettingsTest : public ::testing::Test {
protected:
    static Items ListOf(CRenameDlg& dlg) {
        Items items;
        CString strItem;
        for (int i = 0; i < dlg.m_cbExtensions.GetCount(); ++i) {
            dlg.m_cbExtensions.GetLBText(i, strItem);
            items.push_back(strItem.str());
        }
        return items;
    }
    static std::string Text(CRenameDlg& dlg, int nID) {
        return dlg.GetDlgItem(nID)->GetWindowTextString().str();
    }
    static std::string Summary(const Items& items) {
        std::string s;
        for (const auto& item : items) {
            s += item + ",";
        }
        return s;
    }
    static void Click(CRenameDlg& dlg, int nID) {
        static_cast<CButton*>(dlg.GetDlgItem(nID))->Click();
    }
    static void AddExtension(CRenameDlg& dlg, const char* pszExt) {
        dlg.m_cbExtensions.SetWindowText(pszExt);
        Click(dlg, IDC_ADD_EXT);
    }
    // What a user sees right after the start when nothing stored could be used.
    void ExpectDefaultsShown(CRenameDlg& dlg) {
        EXPECT_EQ(ListOf(dlg), kDefaults);
        EXPECT_EQ(Text(dlg, IDC_EXT_SUMMARY), Summary(kDefaults));
        EXPECT_EQ(Text(dlg, IDC_FOLDER), kStart);
    }

    // OK to every box, whatever it asks; sounds are caught and not played.
    tolvane::test::ScopedMessageBoxes m_boxGuard{tolvane::test::AnswerOk};
    tolvane::test::ScopedSounds m_sounds;
    const std::vector<std::string>& m_boxes = m_boxGuard.texts();
};

struct StoreRow {
    const char* name;
    std::optional<std::string> file; // the settings file before the start; none: no file
    const char* add;                 // typed and added before OK, or null
    // After the start:
    Items list;
    std::string folder;
    std::optional<std::string> written; // the file the start wrote; none: left as it was
    // After OK:
    bool closes; // false: a field fails its check and the dialog stays open
    std::string stored;
    // At the next start:
    Items nextList;
    std::string nextFolder;
    // The stored folder is too long for the folder field: the start says so, and the field
    // keeps the form's own folder.
    bool refusedAtStart = false;
};

std::string TooLongText(const std::string& folder) {
    return "The folder is too long for the folder field (at most 200 characters) and is not "
           "used:\n" +
           folder;
}

const std::string kFolder201 = "/" + std::string(200, 'f');
const std::string kFolder255 = "/" + std::string(254, 'f');
const std::string kFolder256 = "/" + std::string(255, 'f');
const std::string kExts255 = Repeat("abcd;", 51);
const std::string kExts256 = Repeat("abc;", 64);
const std::string kRawFolder = "/data/caf\xE9-photos";            // Latin-1, not UTF-8
const std::string kUtf8Folder = "/data/\xC3\xA9t\xC3\xA9-photos"; // été

const StoreRow kStoreRows[] = {
    {"first start", std::nullopt, nullptr, kDefaults, kStart, Ini(kDefaultText, kStart), true,
     Ini(kDefaultText, kStart), kDefaults, kStart},
    {"empty list",
     Ini("", kFolder),
     nullptr,
     {},
     kFolder,
     std::nullopt,
     true,
     Ini("", kFolder),
     {},
     kFolder},
    {"trailing piece dropped",
     Ini("jpg;bmp", kFolder),
     nullptr,
     {"jpg"},
     kFolder,
     std::nullopt,
     true,
     Ini("jpg;", kFolder),
     {"jpg"},
     kFolder},
    {"no separator at all",
     Ini("jpg", kFolder),
     nullptr,
     {},
     kFolder,
     std::nullopt,
     true,
     Ini("", kFolder),
     {},
     kFolder},
    {"empty items kept",
     Ini(";;png;", kFolder),
     nullptr,
     {"", "", "png"},
     kFolder,
     std::nullopt,
     true,
     Ini(";;png;", kFolder),
     {"", "", "png"},
     kFolder},
    {"item holding a separator",
     Ini("bmp;", kFolder),
     "a;b",
     {"bmp"},
     kFolder,
     std::nullopt,
     true,
     Ini("a;b;bmp;", kFolder),
     {"a", "b", "bmp"},
     kFolder},
    {"duplicates kept",
     Ini("jpg;JPG;jpg;", kFolder),
     nullptr,
     {"jpg", "JPG", "jpg"},
     kFolder,
     std::nullopt,
     true,
     Ini("jpg;JPG;jpg;", kFolder),
     {"jpg", "JPG", "jpg"},
     kFolder},
    {"long items kept",
     Ini("jpeg2000;tiff-lzw;", kFolder),
     nullptr,
     {"jpeg2000", "tiff-lzw"},
     kFolder,
     std::nullopt,
     true,
     Ini("jpeg2000;tiff-lzw;", kFolder),
     {"jpeg2000", "tiff-lzw"},
     kFolder},
    {"items not trimmed",
     Ini(" png ;gif;", kFolder),
     nullptr,
     {" png ", "gif"},
     kFolder,
     std::nullopt,
     true,
     Ini(" png ;gif;", kFolder),
     {" png ", "gif"},
     kFolder},
    {"stored in list order",
     Ini("tif;bmp;", kFolder),
     nullptr,
     {"bmp", "tif"},
     kFolder,
     std::nullopt,
     true,
     Ini("bmp;tif;", kFolder),
     {"bmp", "tif"},
     kFolder},
    {"list of 255 bytes", Ini(kExts255, kFolder), nullptr, Items(51, "abcd"), kFolder, std::nullopt,
     true, Ini(kExts255, kFolder), Items(51, "abcd"), kFolder},
    {"list of 256 bytes", Ini(kExts256, kFolder), nullptr, kDefaults, kStart,
     Ini(kDefaultText, kStart), true, Ini(kDefaultText, kStart), kDefaults, kStart},
    {"folder of 201 bytes",
     Ini("bmp;", kFolder201),
     nullptr,
     {"bmp"},
     kStart,
     std::nullopt,
     true,
     Ini("bmp;", kStart),
     {"bmp"},
     kStart,
     true},
    {"folder of 255 bytes",
     Ini("bmp;", kFolder255),
     nullptr,
     {"bmp"},
     kStart,
     std::nullopt,
     true,
     Ini("bmp;", kStart),
     {"bmp"},
     kStart,
     true},
    {"folder of 256 bytes",
     Ini("bmp;", kFolder256),
     nullptr,
     {"bmp"},
     kStart,
     std::nullopt,
     true,
     Ini("bmp;", kStart),
     {"bmp"},
     kStart},
    {"empty folder",
     Ini("bmp;", ""),
     nullptr,
     {"bmp"},
     "",
     std::nullopt,
     true,
     Ini("bmp;", ""),
     {"bmp"},
     ""},
    {"folder without a list", "[General]\nFolderPath=/data/photos\n", nullptr, kDefaults, kStart,
     Ini(kDefaultText, kStart), true, Ini(kDefaultText, kStart), kDefaults, kStart},
    {"list that is a number",
     "[General]\nFileExts=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
     "FolderPath=/data/photos\n",
     nullptr, kDefaults, kStart, Ini(kDefaultText, kStart), true, Ini(kDefaultText, kStart),
     kDefaults, kStart},
    {"list that is a list of texts", "[General]\nFileExts=jpg, bmp\nFolderPath=/data/photos\n",
     nullptr, kDefaults, kStart, Ini(kDefaultText, kStart), true, Ini(kDefaultText, kStart),
     kDefaults, kStart},
    {"file that cannot be parsed", "[General\nFileExts=\"jpg;\"\nFolderPath=/data/photos\n",
     nullptr, kDefaults, kStart, Ini(kDefaultText, kStart), true, Ini(kDefaultText, kStart),
     kDefaults, kStart},
    {"values outside any section",
     "FileExts=\"png;\"\nFolderPath=/data/photos\n",
     nullptr,
     {"png"},
     kFolder,
     std::nullopt,
     true,
     Ini("png;", kFolder),
     {"png"},
     kFolder},
    {"folder that is not UTF-8",
     Ini("bmp;", kRawFolder),
     nullptr,
     {"bmp"},
     kRawFolder,
     std::nullopt,
     true,
     Ini("bmp;", kRawFolder),
     {"bmp"},
     kRawFolder},
    {"folder in UTF-8",
     Ini("bmp;", kUtf8Folder),
     nullptr,
     {"bmp"},
     kUtf8Folder,
     std::nullopt,
     true,
     Ini("bmp;", kUtf8Folder),
     {"bmp"},
     kUtf8Folder},
};

TEST_F(SettingsTest, StoredFormThroughStartOkAndNextStart) {
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const auto& row) {
        m_boxGuard.clear();
        ScopedConfigHome home;
        if (row.file) {
            WriteSettings(home, *row.file);
        }
        {
            CRenameDlg dlg;
            ASSERT_TRUE(dlg.Create());
            EXPECT_EQ(ListOf(dlg), row.list);
            EXPECT_EQ(Text(dlg, IDC_EXT_SUMMARY), Summary(row.list));
            EXPECT_EQ(dlg.m_strFolder.str(), row.folder);
            EXPECT_EQ(Text(dlg, IDC_FOLDER), row.folder);
            EXPECT_EQ(ReadFile(home.settingsFile()), row.written ? *row.written : *row.file);
            if (row.refusedAtStart) {
                // The store still holds the folder the start refused.
                const auto stored = tolvane::LoadStoredSettings();
                ASSERT_TRUE(stored && stored->strFolder);
                EXPECT_EQ(m_boxes, Items{TooLongText(stored->strFolder->str())});
            } else {
                EXPECT_EQ(m_boxes, Items{});
            }
            m_boxGuard.clear();

            if (row.add) {
                AddExtension(dlg, row.add);
            }
            Click(dlg, IDOK);
            EXPECT_EQ(dlg.GetEndResult(), row.closes ? IDOK : -1);
            EXPECT_EQ(m_boxes, row.closes ? Items{} : Items{kTooLongPrompt});
            // Stored before the check, whether or not the dialog could close.
            EXPECT_EQ(ReadFile(home.settingsFile()), row.stored);
        }
        CRenameDlg next;
        ASSERT_TRUE(next.Create());
        EXPECT_EQ(ListOf(next), row.nextList);
        EXPECT_EQ(next.m_strFolder.str(), row.nextFolder);
    };
    for (const auto& row : kStoreRows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

TEST_F(SettingsTest, CancelStoresNothing) {
    ScopedConfigHome home;
    WriteSettings(home, Ini("png;", kFolder));
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    AddExtension(dlg, "gif");
    dlg.GetDlgItem(IDC_FOLDER)->SetWindowText("/elsewhere");
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.GetEndResult(), IDCANCEL);
    EXPECT_EQ(ReadFile(home.settingsFile()), Ini("png;", kFolder));
}

TEST_F(SettingsTest, OkStoresTheEditedListAndFolder) {
    ScopedConfigHome home;
    WriteSettings(home, Ini("png;", kFolder));
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    AddExtension(dlg, "GIF");
    dlg.m_cbExtensions.SetWindowText("png");
    Click(dlg, IDC_REMOVE_EXT);
    dlg.GetDlgItem(IDC_FOLDER)->SetWindowText("/elsewhere");
    Click(dlg, IDOK);
    EXPECT_EQ(ReadFile(home.settingsFile()), Ini("GIF;", "/elsewhere"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SettingsTest, OtherValuesInTheFileStay) {
    ScopedConfigHome home;
    WriteSettings(home, "[General]\nFileExts=\"png;\"\nOther=kept\n\n[Extra]\nKey=1\n");
    {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        Click(dlg, IDOK);
    }
    QSettings stored(QString::fromStdString(home.settingsFile()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("FileExts").toString(), "png;");
    EXPECT_EQ(stored.value("FolderPath").toString(), kStart);
    EXPECT_EQ(stored.value("Other").toString(), "kept");
    EXPECT_EQ(stored.value("Extra/Key").toString(), "1");
}

// Something in the way of the store: the dialog starts with the defaults, OK closes it, no
// box is shown, and whatever was in the way is left as it was.
struct ObstacleRow {
    const char* name;
    std::function<void(const ScopedConfigHome&)> place;
    std::function<bool(const ScopedConfigHome&)> untouched;
};

const ObstacleRow kObstacleRows[] = {
    {"a file where the folder should be",
     [](const ScopedConfigHome& home) { WriteFile(StoreFolder(home), "not a folder"); },
     [](const ScopedConfigHome& home) { return ReadFile(StoreFolder(home)) == "not a folder"; }},
    {"a folder where the file should be",
     [](const ScopedConfigHome& home) {
         ::mkdir(StoreFolder(home).c_str(), 0755);
         ::mkdir(home.settingsFile().c_str(), 0755);
     },
     [](const ScopedConfigHome& home) {
         struct stat st;
         return ::stat(home.settingsFile().c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                Entries(home.settingsFile()).empty() &&
                Entries(StoreFolder(home)) == Items{"Hexmoor.conf"};
     }},
};

TEST_F(SettingsTest, StoreInTheWayLeavesTheDefaults) {
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const auto& row) {
        m_boxGuard.clear();
        ScopedConfigHome home;
        row.place(home);
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            CRenameDlg dlg;
            ASSERT_TRUE(dlg.Create());
            ExpectDefaultsShown(dlg);
            AddExtension(dlg, "xyz");
            EXPECT_EQ(ListOf(dlg).back(), "xyz");
            Click(dlg, IDOK);
            EXPECT_EQ(dlg.GetEndResult(), IDOK);
        }
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_TRUE(row.untouched(home));
    };
    for (const auto& row : kObstacleRows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

// Makes a folder impossible to write into for as long as the object lives: immutable where
// the file system and our rights allow it (root ignores permission bits), else by its
// permissions. Usable() says whether that worked.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : m_path(std::move(path)) {
        m_bImmutable = tolvane::test::SetImmutable(m_path, true);
        if (!m_bImmutable && ::geteuid() != 0) {
            m_bChmod = ::chmod(m_path.c_str(), 0555) == 0;
        }
        // Trust nothing but an attempt.
        std::string probe = m_path + "/probe";
        int probeFd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (probeFd >= 0) {
            ::close(probeFd);
            ::unlink(probe.c_str());
        } else {
            m_bUsable = m_bImmutable || m_bChmod;
        }
    }
    ~ReadOnlyFolder() {
        if (m_bImmutable) {
            tolvane::test::SetImmutable(m_path, false);
        }
        if (m_bChmod) {
            ::chmod(m_path.c_str(), 0755);
        }
    }
    bool Usable() const { return m_bUsable; }

private:
    std::string m_path;
    bool m_bImmutable = false;
    bool m_bChmod = false;
    bool m_bUsable = false;
};

TEST_F(SettingsTest, ReadOnlyFolderKeepsWhatIsStored) {
    ScopedConfigHome home;
    WriteSettings(home, Ini("png;", kFolder));
    ReadOnlyFolder readOnly(StoreFolder(home));
    if (!readOnly.Usable()) {
        GTEST_SKIP() << "no way to make a folder read-only here (needs chattr rights or a "
                        "user other than root)";
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkStart = [&]() {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        // The second start runs in the same process: it must read the file, not what the
        // first one failed to write.
        EXPECT_EQ(ListOf(dlg), Items{"png"});
        EXPECT_EQ(Text(dlg, IDC_FOLDER), kFolder);
        AddExtension(dlg, "gif");
        dlg.GetDlgItem(IDC_FOLDER)->SetWindowText("/elsewhere");
        Click(dlg, IDOK);
        EXPECT_EQ(dlg.GetEndResult(), IDOK);
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        checkStart();
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadFile(home.settingsFile()), Ini("png;", kFolder));
    EXPECT_EQ(Entries(StoreFolder(home)), Items{"Hexmoor.conf"});
}

TEST_F(SettingsTest, ReadOnlyFolderOnFirstStartWorksWithTheDefaults) {
    ScopedConfigHome home;
    ::mkdir(StoreFolder(home).c_str(), 0755);
    ReadOnlyFolder readOnly(StoreFolder(home));
    if (!readOnly.Usable()) {
        GTEST_SKIP() << "no way to make a folder read-only here (needs chattr rights or a "
                        "user other than root)";
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkStart = [&]() {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ExpectDefaultsShown(dlg);
        AddExtension(dlg, "xyz");
        Click(dlg, IDOK);
        EXPECT_EQ(dlg.GetEndResult(), IDOK);
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        checkStart();
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(Entries(StoreFolder(home)).empty());
}

// Keeps every file this process writes below a size for as long as it lives, as a full disk
// would: writes past it fail (SIGXFSZ is ignored meanwhile, so they fail instead of killing).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_bActive = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool Active() const { return m_bActive; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_bActive = false;
};

TEST_F(SettingsTest, WriteCutShortLeavesTheOldFileWhole) {
    constexpr rlim_t kLimit = 200;
    const std::string longFolder = "/" + std::string(190, 'd');
    const std::string before = Ini("png;", kFolder);
    const std::string after = Ini("abc;gif;png;", longFolder);
    // The old file fits under the limit, the new one does not: its write is cut off midway.
    ASSERT_LT(before.size(), kLimit);
    ASSERT_GT(after.size(), kLimit);

    ScopedConfigHome home;
    WriteSettings(home, before);
    auto edit = [&](CRenameDlg& dlg) {
        AddExtension(dlg, "gif");
        AddExtension(dlg, "abc");
        dlg.GetDlgItem(IDC_FOLDER)->SetWindowText(longFolder.c_str());
    };
    {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        edit(dlg);
        FileSizeLimit limit(kLimit);
        ASSERT_TRUE(limit.Active());
        Click(dlg, IDOK);
        EXPECT_EQ(dlg.GetEndResult(), IDOK);
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadFile(home.settingsFile()), before);
    EXPECT_EQ(Entries(StoreFolder(home)), Items{"Hexmoor.conf"});

    // The same edits without the limit are stored: the limit was what stopped them.
    CRenameDlg again;
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(ListOf(again), Items{"png"});
    edit(again);
    Click(again, IDOK);
    EXPECT_EQ(ReadFile(home.settingsFile()), after);
}

TEST_F(SettingsTest, SaveReplacesTheFileInOneStep) {
    ScopedConfigHome home;
    const std::string before = Ini("png;", kFolder);
    WriteSettings(home, before);
    // A second name for the old file: a save that rewrote the file in place would show
    // through it.
    const std::string oldName = home.path() + "/old.conf";
    ASSERT_EQ(::link(home.settingsFile().c_str(), oldName.c_str()), 0) << std::strerror(errno);
    ino_t oldInode = Inode(home.settingsFile());
    {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        AddExtension(dlg, "gif");
        Click(dlg, IDOK);
    }
    EXPECT_EQ(ReadFile(oldName), before);
    EXPECT_NE(Inode(home.settingsFile()), oldInode);
    EXPECT_EQ(ReadFile(home.settingsFile()), Ini("gif;png;", kFolder));
    // Nothing left beside it: no half-written copy, no lock.
    EXPECT_EQ(Entries(StoreFolder(home)), Items{"Hexmoor.conf"});
}

// A settings file kept elsewhere and linked in, as dotfile managers keep it: the link stays a
// link, and the file it names gets the new values, replaced in its own folder.
TEST_F(SettingsTest, ALinkedSettingsFileStaysALink) {
    struct LinkCase {
        const char* name;
        // The text of the link at the settings file's place, from the dotfiles folder.
        std::function<std::string(const std::string& dotfiles)> linkText;
        // Links in between, in the dotfiles folder: name -> text.
        std::vector<std::pair<std::string, std::string>> between;
        bool targetExists;
    };
    const LinkCase cases[] = {
        {"an absolute link", [](const std::string& d) { return d + "/Hexmoor.conf"; }, {}, true},
        {"a relative link",
         [](const std::string& d) {
             return "../../" + d.substr(d.rfind('/') + 1) + "/Hexmoor.conf";
         },
         {},
         true},
        {"a chain of links",
         [](const std::string& d) { return d + "/current.conf"; },
         {{"current.conf", "Hexmoor.conf"}},
         true},
        {"a link to a file not made yet",
         [](const std::string& d) { return d + "/Hexmoor.conf"; },
         {},
         false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedConfigHome home;
        // Beside the config home, so that a relative link can reach it.
        tolvane::test::TempFolder dotfiles(home.path().substr(0, home.path().rfind('/')));
        const std::string target = dotfiles.file("Hexmoor.conf");
        if (c.targetExists) {
            WriteFile(target, Ini("png;", kFolder));
            ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        }
        for (const auto& [name, text] : c.between) {
            dotfiles.symlink(text, name);
        }
        ::mkdir(StoreFolder(home).c_str(), 0755);
        const std::string linkText = c.linkText(dotfiles.path());
        ASSERT_EQ(::symlink(linkText.c_str(), home.settingsFile().c_str()), 0);
        {
            CRenameDlg dlg;
            ASSERT_TRUE(dlg.Create());
            EXPECT_EQ(ListOf(dlg), c.targetExists ? Items{"png"} : kDefaults);
            // Already in the defaults, ignoring case: added only to a stored list.
            AddExtension(dlg, "GIF");
            dlg.GetDlgItem(IDC_FOLDER)->SetWindowText("/elsewhere");
            Click(dlg, IDOK);
            EXPECT_EQ(dlg.GetEndResult(), IDOK);
        }
        const std::string expected =
            c.targetExists ? Ini("GIF;png;", "/elsewhere") : Ini(kDefaultText, "/elsewhere");
        struct stat st;
        ASSERT_EQ(::lstat(home.settingsFile().c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        char szText[4096] = {};
        ASSERT_GT(::readlink(home.settingsFile().c_str(), szText, sizeof szText - 1), 0);
        EXPECT_EQ(szText, linkText);
        EXPECT_EQ(ReadFile(target), expected);
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The file keeps its permissions; a new one gets the store's own.
        EXPECT_EQ(st.st_mode & 0777, c.targetExists ? 0644u : 0600u);
        // Nothing left beside either of them.
        EXPECT_EQ(Entries(StoreFolder(home)), Items{"Hexmoor.conf"});
        Items inDotfiles{"Hexmoor.conf"};
        for (const auto& entry : c.between) {
            inDotfiles.push_back(entry.first);
        }
        std::sort(inDotfiles.begin(), inDotfiles.end());
        EXPECT_EQ(Entries(dotfiles.path()), inDotfiles);
        CRenameDlg next;
        ASSERT_TRUE(next.Create());
        EXPECT_EQ(next.m_strFolder.str(), "/elsewhere");
    }
}

TEST_F(SettingsTest, LastDialogToSaveDecides) {
    ScopedConfigHome home;
    WriteSettings(home, Ini("png;", kFolder));
    CRenameDlg first;
    CRenameDlg second;
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    AddExtension(first, "gif");
    first.GetDlgItem(IDC_FOLDER)->SetWindowText("/first");
    second.m_cbExtensions.SetWindowText("png");
    Click(second, IDC_REMOVE_EXT);
    AddExtension(second, "tif");
    second.GetDlgItem(IDC_FOLDER)->SetWindowText("/second");

    Click(first, IDOK);
    EXPECT_EQ(ReadFile(home.settingsFile()), Ini("gif;png;", "/first"));
    Click(second, IDOK);
    EXPECT_EQ(ReadFile(home.settingsFile()), Ini("tif;", "/second"));

    CRenameDlg next;
    ASSERT_TRUE(next.Create());
    EXPECT_EQ(ListOf(next), Items{"tif"});
    EXPECT_EQ(next.m_strFolder.str(), "/second");
}

TEST_F(SettingsTest, SaveOverAFileChangedMeanwhileWritesBothValues) {
    ScopedConfigHome home;
    WriteSettings(home, Ini("png;", kFolder));
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    AddExtension(dlg, "gif");
    // Another copy of the program saves while this one is open.
    WriteFile(home.settingsFile(), Ini("zzz;", "/other"));
    Click(dlg, IDOK);
    EXPECT_EQ(ReadFile(home.settingsFile()), Ini("gif;png;", kFolder));
}

TEST_F(SettingsTest, EveryStartLooksUpTheConfigHomeAgain) {
    ScopedConfigHome outer;
    WriteSettings(outer, Ini("png;", "/outer"));
    auto expectStored = [](const Items& list, const std::string& folder) {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(ListOf(dlg), list);
        EXPECT_EQ(dlg.m_strFolder.str(), folder);
    };
    expectStored({"png"}, "/outer");
    {
        ScopedConfigHome inner;
        WriteSettings(inner, Ini("tif;", "/inner"));
        expectStored({"tif"}, "/inner");
    }
    expectStored({"png"}, "/outer");
    // A file rewritten between two starts is read anew, even at the same size and with the
    // same time of change, which is all Qt looks at before it serves a file from memory.
    struct stat before;
    ASSERT_EQ(::stat(outer.settingsFile().c_str(), &before), 0);
    const std::string rewritten = Ini("gif;", "/OUTER");
    ASSERT_EQ(rewritten.size(), static_cast<size_t>(before.st_size));
    WriteFile(outer.settingsFile(), rewritten);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, outer.settingsFile().c_str(), times, 0), 0);
    expectStored({"gif"}, "/OUTER");
}

} // namespace
