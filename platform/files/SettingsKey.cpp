#include "platform/files/SettingsKey.h"

#include "platform/files/UniqueFd.h"
#include "platform/files/UserHomes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::store {

// Qt keeps what it parsed of a settings file for the life of the process, under the file's
// name, and parses the file again only when its size or its time of change (to the
// millisecond) differ: a file replaced within the same millisecond at the same size would be
// served from memory, and so would values that failed to be written. Every reading therefore
// takes a copy of the file's bytes, in one go, into an anonymous file in memory (memfd), which
// Qt reads by its /proc/self/fd name; the copy is given a time of change no earlier reading of
// this process has had, so that Qt cannot mistake it for one it parsed before. Nothing is put
// on disk, so a process that is killed leaves nothing behind. When no copy can be made, the
// file is read by its name.
class FreshName {
public:
    explicit FreshName(const QString& strTarget) : m_strPath(strTarget) {
        static std::atomic<long> s_nStamp{0};
        QByteArray target = QFile::encodeName(QFileInfo(strTarget).absoluteFilePath());
        const UniqueFd source(::open(target.constData(), O_RDONLY | O_CLOEXEC));
        if (!source && errno != ENOENT) {
            return; // Qt reads it by its name and reports what is wrong
        }
        UniqueFd copy(::memfd_create("tolvane-settings", MFD_CLOEXEC));
        bool bOk = copy && (!source || CopyAll(source.get(), copy.get()));
        // Seconds since 1970 that count up per reading: older than any real file, never the
        // same twice in this process.
        const timespec stamp[2] = {{0, UTIME_OMIT}, {++s_nStamp, 0}};
        bOk = bOk && ::futimens(copy.get(), stamp) == 0;
        if (!bOk) {
            return;
        }
        m_strPath = QStringLiteral("/proc/self/fd/%1").arg(copy.get());
        m_copy = std::move(copy);
    }
    FreshName(const FreshName&) = delete;
    FreshName& operator=(const FreshName&) = delete;
    const QString& path() const { return m_strPath; }

private:
    static bool CopyAll(int from, int to) {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(from, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return n == 0;
            }
            for (ssize_t done = 0; done < n;) {
                ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) {
                    continue;
                }
                if (w <= 0) {
                    return false;
                }
                done += w;
            }
        }
    }
    QString m_strPath;
    UniqueFd m_copy;
};

} // namespace tolvane::store

namespace {

QString KeyName(const CString& strName) {
    return QString::fromUtf8(strName.GetString(), strName.GetLength());
}

// Text that is valid UTF-8 is stored as text, so that the file stays readable; anything else
// (a folder name the file system gave us) as its bytes, which come back unchanged.
QVariant StoredForm(const CString& value) {
    QByteArray bytes(value.GetString(), value.GetLength());
    if (QString::fromUtf8(bytes).toUtf8() == bytes) {
        return QString::fromUtf8(bytes);
    }
    return bytes;
}

std::unique_ptr<QSettings> OpenStore(const QString& path) {
    auto pSettings = std::make_unique<QSettings>(path, QSettings::NativeFormat);
    // Only the user's own file counts: no system-wide defaults behind it.
    pSettings->setFallbacksEnabled(false);
    return pSettings;
}

// Whether the file at path holds exactly these values. Qt 6.4's save file reports success
// when the final flush of a short write fails (a full disk), leaving a cut-off file behind;
// reading it back is the only way to know.
bool HoldsExactly(const QString& path, const QMap<QString, QVariant>& values) {
    tolvane::store::FreshName name(path);
    std::unique_ptr<QSettings> pCheck = OpenStore(name.path());
    if (pCheck->status() != QSettings::NoError) {
        return false;
    }
    if (pCheck->allKeys().size() != values.size()) {
        return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!pCheck->contains(it.key())) {
            return false;
        }
        // A value that is not even equal to itself (a stray NaN left by another tool) can
        // only be checked for being there.
        if (it.value() == it.value() && pCheck->value(it.key()) != it.value()) {
            return false;
        }
    }
    return true;
}

// Writes values to a fresh file beside path, reads it back, and only then renames it over
// path: rename() replaces the old file in one step, so a reader sees the old file or the new
// one. The new file keeps the permissions of the old one. False, with path untouched, when any
// step fails.
bool ReplaceVerified(const QString& strPath, const QMap<QString, QVariant>& values) {
    QTemporaryFile temp(strPath + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        return false;
    }
    QString strTempPath = temp.fileName();
    struct stat old;
    if (::stat(QFile::encodeName(strPath).constData(), &old) == 0) {
        ::fchmod(temp.handle(), old.st_mode & 07777);
    }
    temp.close();

    bool bOk = false;
    {
        std::unique_ptr<QSettings> pWriter = OpenStore(strTempPath);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            pWriter->setValue(it.key(), it.value());
        }
        pWriter->sync();
        bOk = pWriter->status() == QSettings::NoError;
    }
    bOk = bOk && HoldsExactly(strTempPath, values);
    bOk = bOk && std::rename(QFile::encodeName(strTempPath).constData(),
                             QFile::encodeName(strPath).constData()) == 0;
    if (!bOk) {
        QFile::remove(strTempPath);
    }
    return bOk;
}

// The file a save replaces: the settings file itself or, when that is a symbolic link (as
// dotfile managers keep it), the file its chain of links ends at, so that the link stays a
// link and the file it names gets the new values, written beside it in its own folder. A loop
// of links gives the empty text.
QString FileToReplace(const QString& strPath) {
    QByteArray current = QFile::encodeName(strPath);
    // As many links as the system itself follows in one path.
    for (int nHops = 0; nHops < 40; ++nHops) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return QFile::decodeName(current);
        }
        QByteArray target(PATH_MAX, '\0');
        ssize_t n = ::readlink(current.constData(), target.data(), static_cast<size_t>(PATH_MAX));
        if (n < 0 || n >= PATH_MAX) {
            return QString();
        }
        target.truncate(static_cast<qsizetype>(n));
        if (!target.startsWith('/')) {
            // Relative to the folder that holds the link.
            target.prepend(current.left(current.lastIndexOf('/') + 1));
        }
        current = target;
    }
    return QString();
}

} // namespace

namespace tolvane {

struct SettingsKey::Store {
    CString strPath;
    // The name the file is read by (see FreshName), kept while the reader lives.
    std::unique_ptr<store::FreshName> pReadName;
    std::unique_ptr<QSettings> pSettings;
};

namespace {

std::error_code WritePending(QSettings& settings, const QString& strPath,
                             const std::vector<std::pair<CString, CString>>& pending) {
    // Never through the settings object of the real file: after a failed write Qt keeps the
    // unwritten values in its per-process cache of that file and serves them to the next
    // reader as if they were stored. The values go to a fresh file beside it instead, which
    // replaces the real one only once it has been read back whole.
    QMap<QString, QVariant> values;
    if (settings.status() == QSettings::NoError) {
        // Whatever else the file holds stays.
        const QStringList keys = settings.allKeys();
        for (const QString& key : keys) {
            values.insert(key, settings.value(key));
        }
    }
    for (const auto& entry : pending) {
        values.insert(KeyName(entry.first), StoredForm(entry.second));
    }
    const QString strTarget = FileToReplace(strPath);
    if (strTarget.isEmpty()) {
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    return ReplaceVerified(strTarget, values) ? std::error_code()
                                              : std::make_error_code(std::errc::io_error);
}

} // namespace

SettingsKey::SettingsKey() = default;

SettingsKey::~SettingsKey() {
    Close();
}

CString SettingsKey::StorePath(const char* pszOrganization, const char* pszApplication) {
    // Read each time: Qt remembers its own idea of the folder for the life of the process.
    return CString(ConfigHome()) + "/" + pszOrganization + "/" + pszApplication + ".conf";
}

std::error_code SettingsKey::Create(const char* pszOrganization, const char* pszApplication) {
    Close();
    const CString strPath = StorePath(pszOrganization, pszApplication);
    QFileInfo file(strPath.ToQString());
    // The key is created with the folders above it; a file where a folder should be, or
    // anything but a file in the key's place, makes the key unusable.
    errno = 0;
    if (!QDir().mkpath(file.absolutePath())) {
        // Qt says only that it failed; the system's call it made says why, if it got that far.
        return errno != 0 ? std::error_code(errno, std::generic_category())
                          : std::make_error_code(std::errc::not_a_directory);
    }
    if (file.exists() && !file.isFile()) {
        return std::make_error_code(file.isDir() ? std::errc::is_a_directory
                                                 : std::errc::invalid_argument);
    }
    auto pStore = std::make_unique<Store>();
    pStore->strPath = strPath;
    pStore->pReadName = std::make_unique<store::FreshName>(strPath.ToQString());
    pStore->pSettings = OpenStore(pStore->pReadName->path());
    if (pStore->pSettings->status() == QSettings::AccessError) {
        return std::make_error_code(std::errc::permission_denied);
    }
    m_pStore = std::move(pStore);
    return {};
}

std::error_code SettingsKey::QueryValue(const char* pszName, CString& rValue, int nCapacity) {
    if (!m_pStore) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    QSettings& settings = *m_pStore->pSettings;
    // A file that cannot be parsed holds no value we could trust.
    if (settings.status() != QSettings::NoError) {
        return std::make_error_code(std::errc::io_error);
    }
    QVariant value = settings.value(KeyName(pszName));
    CString strText;
    if (value.typeId() == QMetaType::QString) {
        strText = CString::FromQString(value.toString());
    } else if (value.typeId() == QMetaType::QByteArray) {
        QByteArray bytes = value.toByteArray();
        strText = CString(bytes.constData(), static_cast<int>(bytes.size()));
    } else if (!value.isValid()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    } else {
        // Numbers, lists and whatever else another tool may have put here are not text.
        return std::make_error_code(std::errc::invalid_argument);
    }
    // The whole value has to fit, its terminating zero included, as in a read into a fixed
    // area; only then does the text end at its first zero byte.
    if (strText.GetLength() + 1 > nCapacity) {
        return std::make_error_code(std::errc::value_too_large);
    }
    int nZero = strText.Find('\0');
    if (nZero >= 0) {
        strText = strText.Left(nZero);
    }
    rValue = strText;
    return {};
}

std::error_code SettingsKey::SetValue(const char* pszName, const CString& value) {
    if (!m_pStore) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    for (auto& entry : m_pending) {
        if (entry.first == pszName) {
            entry.second = value;
            return {};
        }
    }
    m_pending.emplace_back(CString(pszName), value);
    return {};
}

std::error_code SettingsKey::Close() {
    std::error_code error;
    if (m_pStore && !m_pending.empty()) {
        error = WritePending(*m_pStore->pSettings, m_pStore->strPath.ToQString(), m_pending);
    }
    m_pending.clear();
    m_pStore.reset();
    return error;
}

} // namespace tolvane
