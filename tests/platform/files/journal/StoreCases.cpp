// The journals' store's cases that stand on nothing but the store and files made by hand
// (StoreFixture.h), run on Linux and under Wine from this one source: what a writer leaves, how
// a new run takes its place beside the others, which are kept, how a journal that is cut short,
// damaged or far too large is told apart from a good one and never trusted, and how a record is
// added only to the very journal that was read. The cases of owners, modes and links, which
// differ between the systems, are each system's own (StoreTest.cpp on Linux,
// tests/windows/JournalStoreTest.cpp).
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tolvane::journal;
using namespace tolvane::journal::test;

namespace tolvane::journal::test {

TEST_F(JournalStoreTest, NamesWithAnyByteButTheSeparatorAndZeroComeBack) {
    const std::vector<File> files = {{IdentityOf(1), "line\nfeed.jpg", "tab\there.jpg"},
                                     {IdentityOf(2), "\xff\xfe not utf-8", "caf\xc3\xa9.jpg"},
                                     {IdentityOf(3), std::string(255, 'a'), std::string(255, 'b')}};
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/x", 3), lock));
    Batch batch = BatchOf(files);
    ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
    ReadResult result = ReadJournal(writer.Path());
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    ExpectFiles(result.run, files);
    EXPECT_EQ(result.run.end, End::None);
}

TEST_F(JournalStoreTest, ANewRunTakesItsNameOnlyWithItsFirstBatchAndLeavesTheOthers) {
    const std::string first = writeRun(1, 1);
    const std::string before = ReadWhole(first);

    RunLock lock;
    Writer second;
    const Start start = StartOf("/second", 5, TokenOf(2), 1700000000000000002);
    ASSERT_FALSE(second.Begin(start, lock));
    EXPECT_EQ(listed(), std::vector<std::string>{RunFileName(1700000000000000001, TokenOf(1))})
        << "begun, nothing written yet";
    Batch batch = BatchOf(FilesOf(0, 5));
    ASSERT_FALSE(second.WriteBatch(batch)) << second.LastError().words;
    EXPECT_EQ(listed(), (std::vector<std::string>{RunFileName(start.startNs, start.token),
                                                  RunFileName(1700000000000000001, TokenOf(1))}));
    ReadResult result = ReadJournal(second.Path());
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.start.folder, SystemFolder("/second"));
    EXPECT_EQ(result.run.end, End::None);
    EXPECT_EQ(ReadWhole(first), before);
}

TEST_F(JournalStoreTest, NothingIsLeftBesideTheJournals) {
    writeRun(1, 2);
    // A writer killed before its first batch was on disk left its file beside; the next writer
    // clears it away. Files of other kinds stay.
    WriteWhole(In(folder, RunFileName(1700000000000000009, TokenOf(9)) + ".new"), "half");
    WriteWhole(In(folder, "last-run.journal"), "a journal of the earlier version");
    writeRun(2, 2);
    EXPECT_EQ(NamesInFolder(folder),
              (std::vector<std::string>{"last-run.journal", "lock",
                                        RunFileName(1700000000000000001, TokenOf(1)),
                                        RunFileName(1700000000000000002, TokenOf(2))}));
}

// A journal cut at every byte of its last record, read from its file.
TEST_F(JournalStoreTest, CutAtEveryByteOfItsLastRecord) {
    makeFolder();
    const Start start = StartOf("/photos", 6);
    const std::string path = pathOf(start);
    const std::string before = EncodeHeader() + EncodeStart(start) + BatchRecord(FilesOf(0, 3)) +
                               ResultsRecord(0, RenamedOf(0, 3)) + BatchRecord(FilesOf(3, 3));
    const std::string last = ResultsRecord(3, RenamedOf(3, 3));
    for (size_t cut = 0; cut < last.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        WriteWhole(path, before + last.substr(0, cut));
        ReadResult result = ReadJournal(path);
        ASSERT_EQ(result.status, Status::Ok) << result.error.words;
        EXPECT_EQ(result.run.size(), 6u);
        EXPECT_EQ(result.run.ResultCount(), 3u);
        EXPECT_EQ(result.run.tailCut, cut != 0);
    }
}

TEST_F(JournalStoreTest, GarbageIsReportedAsDamagedAndCanBePutAside) {
    makeFolder();
    const std::string path = pathOf(StartOf("/p", 1));
    for (const std::string& bytes :
         {std::string(), std::string("This is not a journal\n"), EncodeHeader()}) {
        WriteWhole(path, bytes);
        ReadResult result = ReadJournal(path);
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_FALSE(result.error.words.empty());
        EXPECT_EQ(ReadSummary(path).status, Status::Damaged);
    }
    // Put aside twice under the same name: neither is lost, and neither is listed.
    std::string aside;
    ASSERT_FALSE(PutAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged");
    WriteWhole(path, "again");
    ASSERT_FALSE(PutAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged-2");
    EXPECT_EQ(ReadWhole(path + ".damaged"), EncodeHeader());
    EXPECT_EQ(ReadWhole(path + ".damaged-2"), "again");
    const ReadResult missing = ReadJournal(path);
    EXPECT_EQ(missing.status, Status::Missing);
    EXPECT_EQ(missing.error.code, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(listed().empty());
}

// Of a batch the summary reads its count, never its names: a name damaged inside a batch makes
// the journal Damaged when it is read whole, and leaves its summary as it was.
TEST_F(JournalStoreTest, TheSummaryOfAFileReadsNoName) {
    const std::string path = writeRun(1, 10);
    std::string bytes = ReadWhole(path);
    const size_t at = bytes.find("IMG_5.JPG");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X';
    WriteWhole(path, bytes);
    EXPECT_EQ(ReadJournal(path).status, Status::Damaged);
    SummaryResult summary = ReadSummary(path);
    ASSERT_EQ(summary.status, Status::Ok) << summary.error.words;
    EXPECT_EQ(summary.summary.files, 10u);
    EXPECT_EQ(summary.summary.end, End::Complete);
}

TEST_F(JournalStoreTest, TheWriterTakesOnlyWhatTheStartAllows) {
    RunLock lock;
    Writer writer;
    EXPECT_EQ(writer.Begin(StartOf("relative", 1), lock).code, std::errc::invalid_argument);
    ASSERT_FALSE(writer.Begin(StartOf("/p", 3), lock));
    Batch empty;
    EXPECT_EQ(writer.WriteBatch(empty).code, std::errc::invalid_argument);
    Results early = ResultsOf(0, RenamedOf(0, 1));
    EXPECT_EQ(writer.WriteResults(early).code, std::errc::invalid_argument) << "no batch yet";
    Batch tooMany = BatchOf(FilesOf(0, 4));
    EXPECT_EQ(writer.WriteBatch(tooMany).code, std::errc::invalid_argument);
    Batch two = BatchOf(FilesOf(0, 2));
    ASSERT_FALSE(writer.WriteBatch(two)) << writer.LastError().words;
    Results beyond = ResultsOf(1, RenamedOf(1, 2));
    EXPECT_EQ(writer.WriteResults(beyond).code, std::errc::invalid_argument);
    Results first = ResultsOf(0, RenamedOf(0, 2));
    ASSERT_FALSE(writer.WriteResults(first));
    Results twice = ResultsOf(1, RenamedOf(1, 1));
    EXPECT_EQ(writer.WriteResults(twice).code, std::errc::invalid_argument);
    Batch two2 = BatchOf(FilesOf(2, 2));
    EXPECT_EQ(writer.WriteBatch(two2).code, std::errc::invalid_argument);
    // None of the refusals failed the journal.
    ASSERT_FALSE(writer.WriteEnd(End::Complete, 2));
    ReadResult result = ReadJournal(writer.Path());
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.size(), 2u);
    EXPECT_EQ(result.run.ResultCount(), 2u);
}

// A journal of a few files made a few hundred megabytes long with ftruncate (sparse: it takes no
// room on disk), and one that claims every file the limit allows, with a batch that claims them
// all in a few bytes: both refused, without their size in memory.
TEST_F(JournalStoreTest, AJournalFarLargerThanItsCountIsRefusedWithoutItsSizeInMemory) {
    makeFolder();
    const Start start = StartOf("/p", 10);
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"ten files", EncodeHeader() + EncodeStart(start) + BatchRecord(FilesOf(0, 1)),
         "it is larger than any rename could have written"},
        // As many files as a batch of a few bytes claims could never be there; no room is made
        // for them.
        {"every file the limit allows",
         EncodeHeader() + EncodeStart(StartOf("/p", kMostFiles)) +
             Framed('B', Le(kMostFiles) + RawFile(2, IdentityOf(1), "a", "b")),
         "its records do not make sense"},
        {"more files than the limit",
         EncodeHeader() + RawStart(StartOf("/p", kMostFiles + 1), 1) + BatchRecord(FilesOf(0, 1)),
         "it claims more files than any rename handles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& bytes = c.bytes;
        const std::string path = pathOf(start);
        WriteWhole(path, bytes);
        ASSERT_TRUE(SetSize(path, 300 << 20));
        const long before = PeakKilobytes();
        ReadResult result = ReadJournal(path);
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_EQ(result.error.words, c.why);
        EXPECT_EQ(ReadSummary(path).status, Status::Damaged);
        JournalFile journal;
        EXPECT_EQ(journal.Open(path).status, Status::Damaged);
        EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes more at the peak";
        RemoveByHand(path);
    }
}

TEST_F(JournalStoreTest, OnlyTheTenNewestAreKept) {
    makeFolder();
    WriteWhole(In(folder, "last-run.journal"), "a journal of the earlier version");
    WriteWhole(In(folder, "run-1.journal.damaged"), "put aside");
    std::vector<std::string> written;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        written.insert(written.begin(), RunFileName(1700000000000000000 + n, TokenOf(n)));
        writeRun(n, 3);
        std::vector<std::string> expected(written.begin(),
                                          written.begin() + std::min<size_t>(written.size(), 10));
        EXPECT_EQ(listed(), expected);
    }
    EXPECT_EQ(ReadWhole(In(folder, "last-run.journal")), "a journal of the earlier version");
    EXPECT_EQ(ReadWhole(In(folder, "run-1.journal.damaged")), "put aside");
}

// Journals of 100 MiB each (sparse), older than the run that ends: the newest that fit in 256 MiB
// stay, from the first that does not fit all older go. The newest stays whatever its size.
TEST_F(JournalStoreTest, TogetherTheyKeepWithin256MiB) {
    makeFolder();
    std::vector<std::string> big;
    for (int n = 1; n <= 4; ++n) {
        big.insert(big.begin(), RunFileName(1700000000000000000 + n, TokenOf(n)));
        WriteWhole(In(folder, big.front()), "big");
        ASSERT_TRUE(SetSize(In(folder, big.front()), 100 << 20));
    }
    const std::string small = RunFileName(1700000000000000009, TokenOf(9));
    writeRun(9, 3);
    EXPECT_EQ(listed(), (std::vector<std::string>{small, big[0], big[1]}));

    const std::string huge = RunFileName(1700000000000000010, TokenOf(10));
    WriteWhole(In(folder, huge), "huge");
    ASSERT_TRUE(SetSize(In(folder, huge), 300 << 20));
    ASSERT_FALSE(PruneJournals());
    EXPECT_EQ(listed(), std::vector<std::string>{huge});
}

TEST_F(JournalStoreTest, ARunThatRenamedNothingLeavesTheOthersAsTheyWere) {
    std::map<std::string, std::string> before;
    for (int n = 1; n <= 10; ++n) {
        const std::string path = writeRun(n, 2);
        before[path] = ReadWhole(path);
    }
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 2, TokenOf(11), 1700000000000000011), lock));
    Batch batch = BatchOf(FilesOf(0, 2));
    ASSERT_FALSE(writer.WriteBatch(batch));
    Results results = ResultsOf(0, {{Outcome::Failed, ""}, {Outcome::Same, ""}});
    ASSERT_FALSE(writer.WriteResults(results));
    ASSERT_FALSE(writer.Discard());
    EXPECT_FALSE(writer.IsWriting());
    EXPECT_EQ(ReadJournal(writer.Path()).status, Status::Missing);
    std::map<std::string, std::string> after;
    for (const JournalEntry& journal : ListJournals()) {
        after[journal.path] = ReadWhole(journal.path);
    }
    EXPECT_EQ(after, before);
}

TEST_F(JournalStoreTest, OnlyNamesOfRunsAreListedNewestFirst) {
    makeFolder();
    const std::vector<std::string> runs = {RunFileName(20, TokenOf(1)), RunFileName(10, TokenOf(3)),
                                           RunFileName(10, TokenOf(2))};
    for (const std::string& name : runs) {
        WriteWhole(In(folder, name), "x");
    }
    for (const char* other :
         {"last-run.journal", "lock", "run-10.journal", "notes",
          "run-0000000000000000001x-0123456789abcdef0123456789abcdef.journal",
          "run-00000000000000000010-0123456789ABCDEF0123456789ABCDEF.journal",
          "run-99999999999999999999-0123456789abcdef0123456789abcdef.journal"}) {
        WriteWhole(In(folder, other), "x");
    }
    WriteWhole(In(folder, runs[0] + ".new"), "x");
    std::vector<JournalEntry> journals = ListJournals();
    ASSERT_EQ(journals.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i]);
        EXPECT_EQ(journals[i].name, runs[i]);
        EXPECT_EQ(journals[i].path, In(folder, runs[i]));
        EXPECT_EQ(journals[i].size, 1u);
    }
    EXPECT_EQ(journals[0].startNs, 20);
    EXPECT_EQ(journals[0].token, TokenOf(1));
}

// A record is added only to the very file that was read: not to another under its name, not
// to one that holds another run now, and not twice.
TEST_F(JournalStoreTest, ARecordGoesOnlyToTheJournalThatWasRead) {
    const std::string path = writeRun(1, 3, End::None);
    const std::string good = ReadWhole(path);
    const std::string other = ReadWhole(writeRun(2, 3, End::None));
    struct Case {
        const char* what;
        std::function<void()> change;
        JournalError error;
    } cases[] = {
        {"a copy of it put in its place",
         [&] {
             WriteWhole(path + ".copy", good);
             ASSERT_TRUE(PutInPlaceOf(path + ".copy", path));
         },
         JournalError::Replaced},
        {"another run's journal put in its place",
         [&] {
             WriteWhole(path + ".copy", other);
             ASSERT_TRUE(PutInPlaceOf(path + ".copy", path));
         },
         JournalError::Replaced},
        {"another run written into the same file",
         [&] { ASSERT_TRUE(ReplaceContent(path, other)); }, JournalError::Replaced},
        {"its end added by another since",
         [&] {
             JournalFile another;
             ASSERT_EQ(another.Open(path).status, Status::Ok);
             ASSERT_FALSE(another.AppendEnd(End::CutShort, 3));
         },
         JournalError::Ended},
        {"damaged since", [&] { ASSERT_TRUE(WriteAt(path, 30, "x")); }, JournalError::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWhole(path, good);
        JournalFile journal;
        ASSERT_EQ(journal.Open(path).status, Status::Ok);
        c.change();
        const std::string changed = ReadWhole(path);
        EXPECT_EQ(journal.AppendEnd(End::CutShort, 3).code, c.error);
        EXPECT_FALSE(journal.LastError().words.empty());
        EXPECT_EQ(ReadWhole(path), changed) << "nothing added";
    }
    WriteWhole(path, good);
    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    EXPECT_FALSE(journal.AppendEnd(End::CutShort, 3)) << journal.LastError().words;
    EXPECT_EQ(ReadJournal(path).run.end, End::CutShort);
}

// The recovery's end record after a record cut short: the cut one goes, the journal reads whole.
// A large batch or results record goes to disk in parts as it is made: the journal holds the
// very bytes of the record written whole, and until its last part a run cut short there reads
// as one whose last record was cut, which the recovery's end record replaces.
TEST_F(JournalStoreTest, ARecordWrittenInPartsIsTheRecordWrittenWhole) {
    struct Case {
        const char* title;
        int nFilesPerPart; // 0: no part is written before the record's end
        bool bStopInBatch; // the run is cut while its second batch is written, else its results
    };
    const Case cases[] = {
        {"whole", 0, false},
        {"a part of one file", 1, false},
        {"parts of seven files", 7, false},
        {"cut in the batch's parts", 7, true},
        {"cut in the results' parts", 7, false},
    };
    const int nFirst = 3;
    const int nSecond = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const bool bCut = std::string(c.title).starts_with("cut");
        const Start start = StartOf("/photos", nFirst + nSecond, kToken, 1700000000000000000);
        RunLock lock;
        ASSERT_TRUE(lock.IsHeld()) << lock.LastError().words;
        Writer writer;
        ASSERT_FALSE(writer.Begin(start, lock));
        Batch first = BatchOf(FilesOf(0, nFirst));
        ASSERT_FALSE(writer.WriteBatch(first)) << writer.LastError().words;
        Results firstResults = ResultsOf(0, RenamedOf(0, nFirst));
        ASSERT_FALSE(writer.WriteResults(firstResults)) << writer.LastError().words;
        const std::string whole = ReadWhole(writer.Path());

        // Each part is written once it holds nFilesPerPart files.
        auto addInParts = [&](auto& record, auto add, auto writePart) {
            for (int i = 0; i < nSecond; ++i) {
                add(record, i);
                if (c.nFilesPerPart != 0 && (i + 1) % c.nFilesPerPart == 0) {
                    ASSERT_FALSE(writePart(record)) << writer.LastError().words;
                    EXPECT_EQ(record.GatheredBytes(), 0u);
                }
            }
        };
        const std::vector<File> files = FilesOf(nFirst, nSecond);
        const std::vector<Result> renamed = RenamedOf(nFirst, nSecond);
        Batch batch;
        addInParts(
            batch,
            [&](Batch& b, int i) {
                b.Add(files[i].identity, files[i].oldName, files[i].wantedName);
            },
            [&](Batch& b) { return writer.WriteBatchPart(b); });
        EXPECT_EQ(batch.IsInParts(), c.nFilesPerPart != 0);
        if (bCut && c.bStopInBatch) {
            ReadResult cut = ReadJournal(writer.Path());
            ASSERT_EQ(cut.status, Status::Ok) << cut.error.words;
            EXPECT_TRUE(cut.run.tailCut);
            EXPECT_EQ(cut.run.size(), static_cast<size_t>(nFirst));
            JournalFile journal;
            ASSERT_EQ(journal.Open(writer.Path()).status, Status::Ok);
            ASSERT_FALSE(journal.AppendEnd(End::CutShort, 0)) << journal.LastError().words;
            EXPECT_EQ(ReadWhole(writer.Path()), whole + EncodeEnd(End::CutShort, 0));
            writer.Discard();
            continue;
        }
        ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
        const std::string withBatch = ReadWhole(writer.Path());
        EXPECT_EQ(withBatch, whole + BatchRecord(files));
        Results results(static_cast<std::uint32_t>(nFirst));
        addInParts(
            results, [&](Results& r, int i) { r.Add(renamed[i].first, renamed[i].second); },
            [&](Results& r) { return writer.WriteResultsPart(r); });
        if (bCut) {
            ReadResult cut = ReadJournal(writer.Path());
            ASSERT_EQ(cut.status, Status::Ok) << cut.error.words;
            EXPECT_TRUE(cut.run.tailCut);
            EXPECT_EQ(cut.run.size(), static_cast<size_t>(nFirst + nSecond));
            EXPECT_EQ(cut.run.ResultCount(), static_cast<std::uint32_t>(nFirst));
            writer.Discard();
            continue;
        }
        ASSERT_FALSE(writer.WriteResults(results)) << writer.LastError().words;
        ASSERT_FALSE(writer.WriteEnd(End::Complete, nFirst + nSecond)) << writer.LastError().words;
        EXPECT_EQ(ReadWhole(writer.Path()), withBatch + ResultsRecord(nFirst, renamed) +
                                                EncodeEnd(End::Complete, nFirst + nSecond));
        ReadResult result = ReadJournal(writer.Path());
        ASSERT_EQ(result.status, Status::Ok) << result.error.words;
        EXPECT_FALSE(result.run.tailCut);
        EXPECT_EQ(result.run.ResultCount(), static_cast<std::uint32_t>(nFirst + nSecond));
        RemoveByHand(writer.Path());
    }
}

// A part is written only into a journal that has its name, and a record in parts that the
// writer must refuse fails the writer rather than leave its parts to be written over.
TEST_F(JournalStoreTest, APartGoesOnlyWhereARecordCanFollow) {
    const Start start = StartOf("/photos", 4, kToken, 1700000000000000000);
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(start, lock));
    Batch early = BatchOf(FilesOf(0, 1));
    EXPECT_EQ(writer.WriteBatchPart(early).code, std::errc::invalid_argument);
    EXPECT_FALSE(early.IsInParts());
    ASSERT_FALSE(writer.WriteBatch(early)) << writer.LastError().words;
    Results beyond(1); // results of files no batch gave yet
    ASSERT_TRUE(beyond.Add(Outcome::Same, {}));
    EXPECT_EQ(writer.WriteResultsPart(beyond).code, std::errc::invalid_argument);
    Results results(0);
    ASSERT_TRUE(results.Add(Outcome::Same, {}));
    ASSERT_FALSE(writer.WriteResultsPart(results)) << writer.LastError().words;
    ASSERT_TRUE(results.Add(Outcome::Same, {})); // file 1: no batch gave it
    EXPECT_EQ(writer.WriteResults(results).code, std::errc::invalid_argument);
    EXPECT_FALSE(writer.IsWriting());
    EXPECT_EQ(ReadJournal(writer.Path()).status, Status::Missing);
    Batch more = BatchOf(FilesOf(1, 1));
    EXPECT_EQ(writer.WriteBatch(more).code, JournalError::Failed);
}

// The run writes a mark between its whole records, never into a record in parts, and only for a
// file a batch gave; a journal full of marks refuses more without failing the writer.
TEST_F(JournalStoreTest, TheWriterWritesAMarkBetweenWholeRecordsOnly) {
    const Start start = StartOf("/photos", 2, kToken, 1700000000000000000);
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(start, lock));
    const Mark first{0, MarkKind::Reservation, "Trip_0.JPG"};
    EXPECT_EQ(writer.WriteMark(first).code, std::errc::invalid_argument) << "before any batch";
    Batch batch = BatchOf(FilesOf(0, 1));
    ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
    EXPECT_EQ(writer.WriteMark({1, MarkKind::Reservation, "x"}).code, std::errc::invalid_argument)
        << "a file no batch gave";
    EXPECT_EQ(writer.WriteMark({0, MarkKind::Reservation, "a/b"}).code, std::errc::invalid_argument)
        << "no file name";
    ASSERT_FALSE(writer.WriteMark(first)) << writer.LastError().words;
    Results results(0);
    ASSERT_TRUE(results.Add(Outcome::Renamed, "Trip_0.JPG"));
    ASSERT_FALSE(writer.WriteResultsPart(results)) << writer.LastError().words;
    EXPECT_EQ(writer.WriteMark(first).code, std::errc::invalid_argument) << "a record in parts";
    EXPECT_TRUE(writer.IsWriting()) << "and the writer goes on";
    ASSERT_FALSE(writer.WriteResults(results)) << writer.LastError().words;
    std::uint32_t nWritten = 1;
    tolvane::Status full;
    while (!(full = writer.WriteMark({0, MarkKind::Reservation, std::string(255, 'm')}))) {
        ++nWritten;
    }
    EXPECT_EQ(full.code, std::errc::file_too_large);
    EXPECT_GE(nWritten, 2 * kMostMarksPerFile) << "the room of both files the start counts";
    ASSERT_FALSE(writer.WriteEnd(End::Complete, 1)) << writer.LastError().words;
    const ReadResult read = ReadJournal(writer.Path());
    ASSERT_EQ(read.status, Status::Ok) << read.error.words;
    EXPECT_EQ(read.run.marks, nWritten);
    EXPECT_FALSE(read.run.openMark) << "the end came after the last";
    EXPECT_EQ(read.run.File(0).resultName, "Trip_0.JPG");
}

// A way back's records go after the run's end: way back begun, marks, way back left, then the
// undone record, after which nothing more is added.
TEST_F(JournalStoreTest, AWayBackAddsItsRecordsBeforeItsUndoneRecord) {
    const std::string path = writeRun(1, 3);
    const std::string ended = ReadWhole(path);
    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    EXPECT_EQ(journal.AppendMark({3, MarkKind::Reservation, "a"}).code,
              std::errc::invalid_argument);
    ASSERT_FALSE(journal.AppendWayBack(WayBackState::Begun)) << journal.LastError().words;
    ASSERT_FALSE(journal.AppendMark({0, MarkKind::Reservation, "IMG_0.JPG"}))
        << journal.LastError().words;
    ASSERT_FALSE(journal.AppendMark({2, MarkKind::Reservation, "IMG_2.JPG"}))
        << journal.LastError().words;
    ReadResult read = ReadJournal(path);
    ASSERT_EQ(read.status, Status::Ok) << read.error.words;
    EXPECT_EQ(read.run.wayBack, WayBackState::Begun);
    EXPECT_EQ(read.run.marks, 2u);
    ASSERT_TRUE(read.run.openMark);
    EXPECT_EQ(read.run.openMark->name, "IMG_2.JPG");
    EXPECT_EQ(read.run.openMark->file, 2u);
    EXPECT_EQ(ReadSummary(path).summary.wayBack, WayBackState::Begun);
    // Another opening of it, as the next Undo makes, adds after them.
    JournalFile next;
    ASSERT_EQ(next.Open(path).status, Status::Ok);
    ASSERT_FALSE(next.AppendWayBack(WayBackState::Left)) << next.LastError().words;
    ASSERT_FALSE(next.AppendUndone(3, 0)) << next.LastError().words;
    read = ReadJournal(path);
    ASSERT_EQ(read.status, Status::Ok) << read.error.words;
    EXPECT_EQ(read.run.wayBack, WayBackState::Left);
    EXPECT_EQ(read.run.wayBacks, 2u);
    EXPECT_TRUE(read.run.undone);
    EXPECT_EQ(next.AppendWayBack(WayBackState::Begun).code, JournalError::Undone);
    const std::string undone = ReadWhole(path);
    EXPECT_EQ(undone.substr(0, ended.size()), ended) << "the run's records stay as they were";
    // A mark is added only while the journal's name holds the file opened.
    JournalFile moved;
    ASSERT_EQ(moved.Open(writeRun(2, 3)).status, Status::Ok);
    ASSERT_FALSE(moved.AppendWayBack(WayBackState::Begun));
    const std::string other = writeRun(3, 3);
    ASSERT_TRUE(
        PutInPlaceOf(other, pathOf(StartOf("/photos/2", 3, TokenOf(2), 1700000000000000000 + 2))));
    EXPECT_EQ(moved.AppendMark({0, MarkKind::Reservation, "a"}).code, JournalError::Replaced);
}

TEST_F(JournalStoreTest, ARecordAddedAfterACutTailLeavesAWholeJournal) {
    const std::string path = writeRun(1, 3, End::None);
    const std::string good = ReadWhole(path);
    const std::string cut = BatchRecord(FilesOf(3, 1));
    for (size_t n : {size_t{1}, size_t{8}, cut.size() - 1}) {
        SCOPED_TRACE(n);
        WriteWhole(path, good + cut.substr(0, n));
        JournalFile journal;
        ReadResult before = journal.Open(path);
        ASSERT_EQ(before.status, Status::Ok) << before.error.words;
        EXPECT_TRUE(before.run.tailCut);
        ASSERT_FALSE(journal.AppendEnd(End::CutShort, 3)) << journal.LastError().words;
        ReadResult after = ReadJournal(path);
        ASSERT_EQ(after.status, Status::Ok) << after.error.words;
        EXPECT_FALSE(after.run.tailCut);
        EXPECT_EQ(after.run.end, End::CutShort);
        EXPECT_EQ(after.run.size(), 3u);
        EXPECT_EQ(ReadWhole(path), good + EncodeEnd(End::CutShort, 3));
    }
}

} // namespace tolvane::journal::test
