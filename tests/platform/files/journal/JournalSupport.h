// What the journal's suites make their journals of: start records, files with identities of
// both rules, and their batches and results, numbered so that a failure names the file.
#pragma once

#include "platform/files/PathSyntax.h"
#include "platform/files/Process.h"
#include "platform/files/journal/Crc32.h"
#include "platform/files/journal/Format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvane::journal::test {

// Builds sample data and checks for the journal's suites, with two ways to a record's bytes. One
// goes through Batch and Results and their Record(); the other, from Le up to the Raw functions,
// spells out each field without those classes, so that one can be held against the other. File
// contents depend on nothing but the file's number, so separate calls for the same range give
// equal files. That lets one call supply the input and another what ExpectFiles compares with.
inline const std::string kToken = "0123456789abcdef0123456789abcdef";

// A folder written as on Linux ("/photos/1"), as this system writes an absolute one ("C:\photos\1"
// on Windows); anything else as it is.
inline std::string SystemFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/' || FolderSeparator() == '/') {
        return folder;
    }
    std::string path = "C:" + folder;
    for (char& c : path) {
        c = c == '/' ? FolderSeparator() : c;
    }
    return path;
}

inline Start StartOf(const std::string& folder, std::uint32_t total,
                     const std::string& token = kToken, std::int64_t startNs = 1700000000) {
    Start start;
    start.user = ThisUserId();
    start.pid = static_cast<std::uint32_t>(ThisProcessId());
    start.startNs = startNs;
    start.folderDevice = 42;
    start.folderInode = 4242;
    start.total = total;
    start.token = token;
    start.folderCase = FolderCaseRecord::Insensitive;
    start.folder = SystemFolder(folder);
    return start;
}

// Serves both as input to BatchOf and RawBatch and as the expected value in ExpectFiles.
struct File {
    FileIdentity identity;
    std::string oldName;
    std::string wantedName;
};

// File i: every other one by each rule, with numbers of its own in every field.
inline FileIdentity IdentityOf(int i) {
    FileIdentity identity;
    identity.rule = i % 2 == 0 ? IdentityRule::ByInodeAndBirth : IdentityRule::BySizeAndTime;
    identity.inode = 1000 + static_cast<std::uint64_t>(i);
    identity.birthNs = 1600000000000000000 + i;
    // File 0 has size 0, so a run that starts there covers an empty file too.
    identity.size = 3 * static_cast<std::uint64_t>(i);
    identity.mtimeNs = 1650000000000000000 + 7 * static_cast<std::int64_t>(i);
    return identity;
}

// nFrom is the number of the first file, not an offset into a list: FilesOf(2, 3) gives files 2, 3
// and 4, and follows on from FilesOf(0, 2) without gap or overlap.
inline std::vector<File> FilesOf(int nFrom, int n) {
    std::vector<File> files;
    for (int i = nFrom; i < nFrom + n; ++i) {
        files.push_back(File{IdentityOf(i), "IMG_" + std::to_string(i) + ".JPG",
                             "Trip_" + std::to_string(i) + ".JPG"});
    }
    return files;
}

inline Batch BatchOf(const std::vector<File>& files) {
    Batch batch;
    for (const File& file : files) {
        // EXPECT, since gtest's ASSERT can't be used in a function that returns a value. After a
        // failure the loop goes on with the next file.
        EXPECT_TRUE(batch.Add(file.identity, file.oldName, file.wantedName)) << file.oldName;
    }
    return batch;
}

inline std::string BatchRecord(const std::vector<File>& files) {
    Batch batch = BatchOf(files);
    return batch.Record();
}

using Result = std::pair<Outcome, std::string>;

inline Results ResultsOf(std::uint32_t first, const std::vector<Result>& results) {
    Results record(first);
    for (const Result& result : results) {
        EXPECT_TRUE(record.Add(result.first, result.second)) << result.second;
    }
    return record;
}

inline std::string ResultsRecord(std::uint32_t first, const std::vector<Result>& results) {
    Results record = ResultsOf(first, results);
    return record.Record();
}

// The results of files nFrom to nFrom + n - 1 of FilesOf: renamed to their wanted names.
inline std::vector<Result> RenamedOf(int nFrom, int n) {
    std::vector<Result> results;
    for (const File& file : FilesOf(nFrom, n)) {
        results.emplace_back(Outcome::Renamed, file.wantedName);
    }
    return results;
}

// Compares every field whichever rule applies, so a field that was lost or altered shows even
// where the rule would not look at it.
inline bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.rule == b.rule && a.inode == b.inode && a.birthNs == b.birthNs && a.size == b.size &&
           a.mtimeNs == b.mtimeNs;
}

// Every file of the run as expected, in order.
inline void ExpectFiles(const Run& run, const std::vector<File>& files) {
    // Stops here on a mismatch, as the loop indexes the run by the expected count. ASSERT leaves
    // this function only; the calling test goes on.
    ASSERT_EQ(run.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        const FileView file = run.File(i);
        EXPECT_TRUE(SameIdentity(file.identity, files[i].identity));
        EXPECT_EQ(file.oldName, files[i].oldName);
        EXPECT_EQ(file.wantedName, files[i].wantedName);
    }
}

// The bytes of the format written out by hand, field by field, as its description says.
template <class T> inline std::string Le(T value) {
    std::string bytes;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Lowest byte first, whatever the machine's own order: a 16-bit 0x0102 gives 02 01. The
        // width is that of T, so the casts at the calls decide how many bytes a field takes.
        bytes += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

inline std::string Crc(const std::string& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return Le(static_cast<std::uint32_t>(crc));
}

// The length counts the payload alone, while the checksum covers length, type and payload. A
// payload of 3 bytes makes a record of 4 + 1 + 3 + 4 = 12.
inline std::string Framed(char type, const std::string& payload) {
    std::string record = Le(static_cast<std::uint32_t>(payload.size())) + type + payload;
    return record + Crc(record);
}

// Undoes Framed: skips 4 bytes of length and 1 of type, and drops the 4 of checksum, so 12 bytes
// leave 3. Needs one whole record, as the unsigned size() - 9 wraps below 9 bytes.
inline std::string PayloadOf(const std::string& record) {
    return record.substr(5, record.size() - 9);
}

// The length has 16 bits, so a name must stay below 65536 bytes for it to be right.
inline std::string Name16(const std::string& name) {
    return Le(static_cast<std::uint16_t>(name.size())) + name;
}

// Two hex digits make one byte, so the 32 of kToken become 16. No length goes before them.
inline std::string TokenBytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// The folder case is a plain byte of its own and s.folderCase is ignored, so a test can write
// values the enum does not name. The folder's length takes 32 bits, unlike the 16 of Name16.
inline std::string RawStart(const Start& s, std::uint8_t folderCase) {
    return Framed('S', Le(s.user) + Le(s.pid) + Le(s.startNs) + Le(s.folderDevice) +
                           Le(s.folderInode) + Le(s.total) + TokenBytes(s.token) + Le(folderCase) +
                           Le(static_cast<std::uint32_t>(s.folder.size())) + s.folder);
}

// Writes the rule passed in, not id.rule, which leaves room for a rule byte that IdentityRule
// lacks.
inline std::string RawFile(std::uint8_t rule, const FileIdentity& id, const std::string& oldName,
                           const std::string& wantedName) {
    return Le(rule) + Le(id.inode) + Le(id.birthNs) + Le(id.size) + Le(id.mtimeNs) +
           Name16(oldName) + Name16(wantedName);
}

inline std::string RawBatch(const std::vector<File>& files) {
    std::string payload = Le(static_cast<std::uint32_t>(files.size()));
    for (const File& file : files) {
        payload += RawFile(static_cast<std::uint8_t>(file.identity.rule), file.identity,
                           file.oldName, file.wantedName);
    }
    return Framed('B', payload);
}

// Outcomes are ints here, so numbers outside Outcome can be written too; only the low byte is
// kept.
inline std::string RawResults(std::uint32_t first,
                              const std::vector<std::pair<int, std::string>>& rs) {
    std::string payload = Le(first) + Le(static_cast<std::uint32_t>(rs.size()));
    for (const auto& [outcome, name] : rs) {
        payload += Le(static_cast<std::uint8_t>(outcome)) + Name16(name);
    }
    return Framed('R', payload);
}

} // namespace tolvane::journal::test
