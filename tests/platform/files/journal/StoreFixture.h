// What the journals' store's suites stand on, on each system: a state home of each test's own
// (Linux: XDG_STATE_HOME in a temporary folder; Windows: LOCALAPPDATA in a scratch folder on
// drive C:), and files made, read and changed by hand, with the system's calls of the test's
// own rather than the store's, so that a check does not lean on the code under test. The cases
// that need nothing more (StoreCases.cpp) run on both systems from the same source.
#pragma once

#include "JournalSupport.h"

#include "platform/files/journal/Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::journal::test {

// Sets the state home for the object's lifetime, in a fresh folder removed afterwards, and
// puts the environment back.
class ScopedStateHome {
public:
    ScopedStateHome();
    ~ScopedStateHome();
    ScopedStateHome(const ScopedStateHome&) = delete;
    ScopedStateHome& operator=(const ScopedStateHome&) = delete;

    // The state home, and the store's folder in it as StateFolder() should name it.
    const std::string& stateHome() const { return m_stateHome; }
    const std::string& folder() const { return m_folder; }

private:
    struct Parts;
    std::unique_ptr<Parts> m_pParts;
    std::string m_stateHome;
    std::string m_folder;
};

// The path of name in folder, with the system's separator.
std::string In(const std::string& folder, const std::string& name);
// Makes a file anew under path (whatever was there before is removed) holding bytes, the
// user's alone; a failed step fails the test.
void WriteWhole(const std::string& path, const std::string& bytes);
// What the file holds; empty when it cannot be read.
std::string ReadWhole(const std::string& path);
// Writes bytes into the file as it is, at offset; false when that fails.
bool WriteAt(const std::string& path, std::uint64_t offset, const std::string& bytes);
// Makes the file hold bytes alone, in place: the same file, another content.
bool ReplaceContent(const std::string& path, const std::string& bytes);
// Makes the file size bytes long (zeros after what it holds; sparse where the system can).
bool SetSize(const std::string& path, std::uint64_t size);
// Puts the file at from under the name to, in place of the file there, as a program that saves
// over a file does (on Windows the one there is first moved aside to <to>.old: while the store
// holds a journal open, Windows lets it be renamed but not replaced).
bool PutInPlaceOf(const std::string& from, const std::string& to);
bool MakeFolderByHand(const std::string& path);
bool RemoveByHand(const std::string& path);
// The names in the folder, sorted by their bytes.
std::vector<std::string> NamesInFolder(const std::string& folder);
// The most memory the process has held so far, in kilobytes.
long PeakKilobytes();

// The token of run n: runs of these tests differ in it and in their start.
inline std::string TokenOf(int n) {
    char token[33];
    std::snprintf(token, sizeof token, "%032x", n);
    return token;
}

class JournalStoreTest : public ::testing::Test {
protected:
    ScopedStateHome home;
    std::string folder = home.folder();

    // Journals made by hand go where the writer puts its own.
    void makeFolder() {
        MakeFolderByHand(home.stateHome());
        MakeFolderByHand(folder);
    }
    std::string pathOf(const Start& start) const {
        return In(folder, RunFileName(start.startNs, start.token));
    }
    // A whole run of n files written as a run writes it, in batches of at most 100 with their
    // results, ended. Its path.
    std::string writeRun(int nRun, int nFiles, End end = End::Complete) {
        const Start start =
            StartOf("/photos/" + std::to_string(nRun), static_cast<std::uint32_t>(nFiles),
                    TokenOf(nRun), 1700000000000000000 + nRun);
        RunLock lock;
        EXPECT_TRUE(lock.IsHeld()) << lock.LastError().words;
        Writer writer;
        EXPECT_FALSE(writer.Begin(start, lock));
        for (int from = 0; from < nFiles; from += 100) {
            const int n = std::min(100, nFiles - from);
            Batch batch = BatchOf(FilesOf(from, n));
            EXPECT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
            Results results = ResultsOf(static_cast<std::uint32_t>(from), RenamedOf(from, n));
            EXPECT_FALSE(writer.WriteResults(results)) << writer.LastError().words;
        }
        if (end != End::None) {
            EXPECT_FALSE(writer.WriteEnd(end, static_cast<std::uint32_t>(nFiles)))
                << writer.LastError().words;
        }
        return writer.Path();
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const JournalEntry& journal : ListJournals()) {
            names.push_back(journal.name);
        }
        return names;
    }
};

} // namespace tolvane::journal::test
