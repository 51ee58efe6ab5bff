// The bytes of a run's journal: the records as the format lays them out, a whole run read back,
// a journal cut short at its end, damage anywhere else, the bounds that keep a crafted journal
// from being believed or from filling the memory, and the summary that reads no names.
#include "JournalSupport.h"

#include "platform/files/journal/Format.h"
#include "platform/files/journal/Token.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

using namespace tolvane::journal;
using namespace tolvane::journal::test;
using tolvane::FileIdentity;
using tolvane::IdentityRule;

namespace {

std::string Head(std::uint32_t total, const std::string& folder = "/photos") {
    return EncodeHeader() + EncodeStart(StartOf(folder, total));
}

// A journal read through ReadAt, counting what is read.
struct CountingFile {
    std::string bytes;
    std::uint64_t size = 0; // may pass bytes.size(): the rest reads as zeros, as a sparse file
    std::vector<std::pair<std::uint64_t, size_t>> reads;
    ReadAt reader() {
        return [this](std::uint64_t offset, size_t n, char* pOut) {
            if (offset > size || n > size - offset) {
                return false;
            }
            reads.emplace_back(offset, n);
            for (size_t i = 0; i < n; ++i) {
                pOut[i] = offset + i < bytes.size() ? bytes[offset + i] : '\0';
            }
            return true;
        };
    }
    std::uint64_t BytesRead() const {
        std::uint64_t n = 0;
        for (const auto& read : reads) {
            n += read.second;
        }
        return n;
    }
    // The end of the furthest read.
    std::uint64_t ReadUpTo() const {
        std::uint64_t n = 0;
        for (const auto& read : reads) {
            n = std::max(n, read.first + read.second);
        }
        return n;
    }
    size_t LargestRead() const {
        size_t n = 0;
        for (const auto& read : reads) {
            n = std::max(n, read.second);
        }
        return n;
    }
};

// Parse of the bytes in memory and through ReadAt, which must agree.
ReadResult ParseBoth(const std::string& bytes) {
    ReadResult inMemory = Parse(bytes);
    CountingFile file{bytes, bytes.size(), {}};
    ReadResult read = Parse(file.size, file.reader());
    EXPECT_EQ(read.status, inMemory.status);
    EXPECT_EQ(read.error.words, inMemory.error.words);
    EXPECT_EQ(read.run.size(), inMemory.run.size());
    EXPECT_EQ(read.run.tailCut, inMemory.run.tailCut);
    EXPECT_EQ(read.wholeBytes, inMemory.wholeBytes);
    return inMemory;
}

TEST(JournalFormat, ARunsTokenIs32LowerCaseHexDigitsOfItsOwn) {
    const struct {
        std::string text;
        bool bToken;
    } cases[] = {
        {kToken, true},
        {std::string(32, 'f'), true},
        {"0123456789ABCDEF0123456789ABCDEF", false},
        {kToken.substr(1), false},
        {kToken + "0", false},
        {"0123456789abcdef0123456789abcdeg", false},
        {std::string("0123456789abcdef0123456789abcde\0", 32), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsRunToken(c.text), c.bToken);
    }
    std::set<std::string> tokens;
    for (int i = 0; i < 100; ++i) {
        const std::string token = NewRunToken();
        EXPECT_TRUE(IsRunToken(token)) << token;
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 100u) << "every run a token of its own";
    EXPECT_EQ(TokenOfBytes(TokenBytes(kToken)), kToken);
}

TEST(JournalFormat, RecordsAreLaidOutAsDescribed) {
    const Start start = StartOf("/photos/trip", 7, "00ff10ee20dd30cc40bb50aa60997088");
    const std::vector<File> files = FilesOf(0, 2);
    EXPECT_EQ(EncodeHeader(), std::string("TOLVJRNL") + Le(std::uint32_t{3}) +
                                  Crc(std::string("TOLVJRNL") + Le(std::uint32_t{3})));
    EXPECT_EQ(HeaderOfVersion(2), std::string("TOLVJRNL") + Le(std::uint32_t{2}) +
                                      Crc(std::string("TOLVJRNL") + Le(std::uint32_t{2})));
    EXPECT_EQ(EncodeStart(start), RawStart(start, 2));
    EXPECT_EQ(BatchRecord(files), RawBatch(files));
    EXPECT_EQ(ResultsRecord(5, {{Outcome::Stranded, "a.tolvane-x-1"}, {Outcome::Same, ""}}),
              RawResults(5, {{3, "a.tolvane-x-1"}, {2, ""}}));
    EXPECT_EQ(EncodeEnd(End::Aborted, 9), Framed('E', Le(std::uint8_t{2}) + Le(std::uint32_t{9})));
    EXPECT_EQ(
        EncodeUndone({1700000001, 5, 2}),
        Framed('U', Le(std::int64_t{1700000001}) + Le(std::uint32_t{5}) + Le(std::uint32_t{2})));
    EXPECT_EQ(EncodeMark({6, MarkKind::Reservation, "Trip_6.JPG", 1700000000000000007}),
              Framed('M', Le(std::uint32_t{6}) + Le(std::uint8_t{1}) +
                              Le(std::int64_t{1700000000000000007}) + Name16("Trip_6.JPG")));
    EXPECT_EQ(EncodeWayBack(WayBackState::Begun, 1700000002),
              Framed('W', Le(std::uint8_t{1}) + Le(std::int64_t{1700000002})));
    EXPECT_EQ(EncodeWayBack(WayBackState::Left, 3),
              Framed('W', Le(std::uint8_t{2}) + Le(std::int64_t{3})));
    EXPECT_EQ(EncodeWayBack(WayBackState::None, 3), "");
    EXPECT_EQ(EncodeMark({6, MarkKind::Reservation, "a/b"}), "");
}

// Marks written ahead and way backs, by the run and after its end, read back in their order;
// the last way back record is the one that counts. A journal of version 2 reads as one of this
// version that holds none.
TEST(JournalFormat, MarksAndWayBacksReadBack) {
    const std::string batch = BatchRecord(FilesOf(0, 3));
    const std::string body = EncodeStart(StartOf("/photos", 3)) + batch;
    const std::string bytes =
        EncodeHeader() + body + EncodeMark({0, MarkKind::Reservation, "a"}) +
        ResultsRecord(0, RenamedOf(0, 1)) + EncodeMark({2, MarkKind::Reservation, "c (2)", 77}) +
        EncodeEnd(End::Complete, 3) + EncodeWayBack(WayBackState::Begun, 10) +
        EncodeMark({1, MarkKind::Reservation, "b"}) + EncodeWayBack(WayBackState::Left, 11);
    ReadResult result = ParseBoth(bytes);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.marks, 3u);
    // The last, with no record after it but a way back: the step it was for may be cut short.
    EXPECT_EQ(result.run.openMark, (Mark{1, MarkKind::Reservation, "b"}));
    EXPECT_EQ(result.run.wayBack, WayBackState::Left);
    EXPECT_EQ(result.run.wayBacks, 2u);
    EXPECT_EQ(result.run.end, End::Complete);
    const SummaryResult summary = Summarize(bytes);
    ASSERT_EQ(summary.status, Status::Ok) << summary.error.words;
    EXPECT_EQ(summary.summary.wayBack, WayBackState::Left);
    EXPECT_EQ(summary.summary.wayBacks, 2u);

    const std::string begun = EncodeHeader() + body + EncodeWayBack(WayBackState::Begun, 10);
    EXPECT_EQ(Summarize(begun).summary.wayBack, WayBackState::Begun);

    ReadResult older = ParseBoth(HeaderOfVersion(2) + body + ResultsRecord(0, RenamedOf(0, 3)));
    ASSERT_EQ(older.status, Status::Ok) << older.error.words;
    EXPECT_EQ(older.run.ResultCount(), 3u);
    EXPECT_EQ(older.run.marks, 0u);
    EXPECT_FALSE(older.run.openMark);
    EXPECT_EQ(older.run.wayBack, WayBackState::None);
}

// Only the last mark can be one a kill cut short, and only while nothing written after its step
// follows it.
TEST(JournalFormat, AMarkStaysOpenUntilARecordAfterItsStep) {
    const std::string head =
        EncodeHeader() + EncodeStart(StartOf("/photos", 4)) + BatchRecord(FilesOf(0, 3));
    const Mark mark{1, MarkKind::Reservation, "Trip_1.JPG", 5};
    const struct {
        const char* what;
        std::string after;
        bool bOpen;
    } cases[] = {
        {"nothing", "", true},
        {"the results of the files before it", ResultsRecord(0, RenamedOf(0, 1)), true},
        {"a way back begun", EncodeWayBack(WayBackState::Begun, 1), true},
        {"a way back left", EncodeWayBack(WayBackState::Left, 1), true},
        {"its file's result", ResultsRecord(0, RenamedOf(0, 2)), false},
        {"the next batch", BatchRecord(FilesOf(3, 1)), false},
        {"the end", EncodeEnd(End::CutShort, 1), false},
        {"the undone record", EncodeUndone({1, 1, 0}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadResult result = ParseBoth(head + EncodeMark(mark) + c.after);
        ASSERT_EQ(result.status, Status::Ok) << result.error.words;
        EXPECT_EQ(result.run.marks, 1u);
        EXPECT_EQ(result.run.openMark.has_value(), c.bOpen);
        if (c.bOpen) {
            EXPECT_EQ(*result.run.openMark, mark);
        }
    }
    const Mark next{2, MarkKind::Reservation, "Trip_2.JPG", 6};
    ReadResult both = ParseBoth(head + EncodeMark(mark) + EncodeMark(next));
    EXPECT_EQ(both.run.marks, 2u);
    EXPECT_EQ(both.run.openMark, next) << "another mark: the one before it was done";
}

TEST(JournalFormat, MarksAndWayBacksOutOfPlaceAreDamage) {
    const std::string head = EncodeHeader() + EncodeStart(StartOf("/photos", 3));
    const std::string ok = head + BatchRecord(FilesOf(0, 2));
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"a mark before any batch", head + EncodeMark({0, MarkKind::Reservation, "a"}),
         "its records are out of order"},
        {"a way back before any batch", head + EncodeWayBack(WayBackState::Begun, 1),
         "its records are out of order"},
        {"a mark for a file no batch gave", ok + EncodeMark({2, MarkKind::Reservation, "a"}),
         "it names a mark for a file no batch gave"},
        {"a mark after the undone record",
         ok + EncodeUndone({1, 2, 0}) + EncodeMark({0, MarkKind::Reservation, "a"}),
         "its records are out of order"},
        {"a way back after the undone record",
         ok + EncodeUndone({1, 2, 0}) + EncodeWayBack(WayBackState::Begun, 1),
         "its records are out of order"},
        {"a mark of no kind",
         ok + Framed('M', Le(std::uint32_t{0}) + Le(std::uint8_t{0}) + Le(std::int64_t{1}) +
                              Name16("a")),
         "its records do not make sense"},
        {"a mark under no file name",
         ok + Framed('M', Le(std::uint32_t{0}) + Le(std::uint8_t{1}) + Le(std::int64_t{1}) +
                              Name16("..")),
         "its records do not make sense"},
        {"a way back of no state", ok + Framed('W', Le(std::uint8_t{0}) + Le(std::int64_t{1})),
         "its records do not make sense"},
        {"a way back of an unknown state",
         ok + Framed('W', Le(std::uint8_t{3}) + Le(std::int64_t{1})),
         "its records do not make sense"},
        {"a way back cut in its middle", ok + Framed('W', Le(std::uint8_t{1})),
         "its records do not make sense"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A record in the middle: something follows it.
        const std::string bytes = c.bytes + EncodeEnd(End::Complete, 1);
        ReadResult result = ParseBoth(bytes);
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_EQ(result.error.words, c.why);
    }
}

TEST(JournalFormat, AWholeRunReadsBackWithItsResults) {
    const Start start = StartOf("/photos/trip", 300);
    const std::vector<File> files = FilesOf(0, 300);
    // Every outcome, with the name each leaves the file under.
    std::vector<Result> results;
    for (int i = 0; i < 300; ++i) {
        const File& file = files[static_cast<size_t>(i)];
        const Result kinds[] = {{Outcome::Failed, ""},
                                {Outcome::Renamed, file.wantedName},
                                {Outcome::Same, ""},
                                {Outcome::Stranded, file.oldName + ".tolvane-" + kToken + "-1"},
                                {Outcome::TwoNames, "Trip (2)_" + std::to_string(i) + ".JPG"}};
        results.push_back(kinds[i % 5]);
    }
    const std::vector<Result> firstResults(results.begin(), results.begin() + 100);
    const std::vector<Result> laterResults(results.begin() + 100, results.end());
    const std::string bytes =
        EncodeHeader() + EncodeStart(start) + BatchRecord({files.begin(), files.begin() + 100}) +
        ResultsRecord(0, firstResults) + BatchRecord({files.begin() + 100, files.end()}) +
        ResultsRecord(100, laterResults) + EncodeEnd(End::Complete, 300) +
        EncodeUndone({1700000100, 240, 60});

    ReadResult result = ParseBoth(bytes);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    const auto& run = result.run;
    EXPECT_EQ(run.start, start);
    EXPECT_EQ(run.end, End::Complete);
    EXPECT_EQ(run.attempted, 300u);
    EXPECT_TRUE(run.undone);
    EXPECT_EQ(run.undoneRecord.time, 1700000100);
    EXPECT_EQ(run.undoneRecord.back, 240u);
    EXPECT_EQ(run.undoneRecord.failed, 60u);
    EXPECT_FALSE(run.tailCut);
    EXPECT_EQ(result.wholeBytes, bytes.size());
    ExpectFiles(run, files);
    EXPECT_EQ(run.ResultCount(), 300u);
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const FileView file = run.File(i);
        EXPECT_TRUE(file.bHasResult);
        EXPECT_EQ(file.outcome, results[i].first);
        EXPECT_EQ(file.resultName, results[i].second);
    }

    SummaryResult summary = Summarize(bytes);
    ASSERT_EQ(summary.status, Status::Ok) << summary.error.words;
    EXPECT_EQ(summary.summary.start, start);
    EXPECT_EQ(summary.summary.files, 300u);
    EXPECT_EQ(summary.summary.results, 300u);
    EXPECT_EQ(summary.summary.end, End::Complete);
    EXPECT_EQ(summary.summary.attempted, 300u);
    EXPECT_TRUE(summary.summary.undone);
    EXPECT_EQ(summary.summary.undoneRecord.back, 240u);
    EXPECT_FALSE(summary.summary.tailCut);
}

TEST(JournalFormat, EveryWayARunEndsReadsBack) {
    const std::string ok = Head(2) + BatchRecord(FilesOf(0, 2)) + ResultsRecord(0, RenamedOf(0, 2));
    const struct {
        End how;
        std::uint8_t byte;
    } cases[] = {
        {End::Complete, 1},
        {End::Aborted, 2},
        {End::CutShort, 3},
        {End::Stopped, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(EncodeEnd(c.how, 2), Framed('E', Le(c.byte) + Le(std::uint32_t{2})));
        const ReadResult result = ParseBoth(ok + EncodeEnd(c.how, 2));
        ASSERT_EQ(result.status, Status::Ok) << result.error.words;
        EXPECT_EQ(result.run.end, c.how);
        EXPECT_EQ(result.run.attempted, 2u);
        const SummaryResult summary = Summarize(ok + EncodeEnd(c.how, 2));
        ASSERT_EQ(summary.status, Status::Ok) << summary.error.words;
        EXPECT_EQ(summary.summary.end, c.how);
    }
}

TEST(JournalFormat, FilesWithoutResultsHaveNone) {
    const std::string bytes =
        Head(4) + BatchRecord(FilesOf(0, 4)) + ResultsRecord(1, {{Outcome::Renamed, "x.jpg"}});
    ReadResult result = ParseBoth(bytes);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    ASSERT_EQ(result.run.size(), 4u);
    EXPECT_EQ(result.run.ResultCount(), 1u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const FileView file = result.run.File(i);
        EXPECT_EQ(file.bHasResult, i == 1);
        EXPECT_EQ(file.resultName, i == 1 ? "x.jpg" : "");
    }
    EXPECT_EQ(result.run.end, End::None);
}

TEST(JournalFormat, NamesWithAnyByteButTheSeparatorAndZeroComeBack) {
    const std::vector<File> files = {
        {IdentityOf(1), "line\nfeed.jpg", "tab\there.jpg"},
        {IdentityOf(2), "\xff\xfe not utf-8", "caf\xc3\xa9.jpg"},
        {IdentityOf(3), std::string(255, 'a'), std::string(255, 'b')},
        {IdentityOf(4), "-", "\x01\x7f"},
    };
    const std::vector<Result> results = {{Outcome::Renamed, "\r\n"},
                                         {Outcome::Stranded, "\xff"},
                                         {Outcome::TwoNames, std::string(255, 'c')},
                                         {Outcome::Renamed, " "}};
    ReadResult result = ParseBoth(Head(4) + BatchRecord(files) + ResultsRecord(0, results));
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    ExpectFiles(result.run, files);
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.run.File(i).resultName, results[i].second);
    }
}

TEST(JournalFormat, OnlyNamesAFileCanCarryGoIn) {
    const struct {
        std::string name;
        bool bFileName;
    } cases[] = {
        {"a", true},
        {std::string(255, 'x'), true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {std::string(256, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsFileName(c.name), c.bFileName);
        Batch batch;
        EXPECT_EQ(batch.Add(IdentityOf(0), c.name, "ok"), c.bFileName);
        EXPECT_EQ(batch.Add(IdentityOf(0), "ok", c.name), c.bFileName);
        Results results;
        EXPECT_EQ(results.Add(Outcome::Renamed, c.name), c.bFileName);
    }
}

TEST(JournalFormat, EachOutcomeCarriesTheNameItLeavesOrNone) {
    const struct {
        Outcome outcome;
        bool bWithName; // a name goes with it
    } cases[] = {
        {Outcome::Failed, false},  {Outcome::Renamed, true},  {Outcome::Same, false},
        {Outcome::Stranded, true}, {Outcome::TwoNames, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        EXPECT_EQ(FitsOutcome(c.outcome, "x.jpg"), c.bWithName);
        EXPECT_EQ(FitsOutcome(c.outcome, ""), !c.bWithName);
        Results results;
        EXPECT_EQ(results.Add(c.outcome, c.bWithName ? "" : "x.jpg"), false);
        EXPECT_EQ(results.Add(c.outcome, c.bWithName ? "x.jpg" : ""), true);
    }
}

TEST(JournalFormat, OnlyIdentitiesOfARuleGoIn) {
    FileIdentity noBirth = IdentityOf(0);
    noBirth.birthNs = 0;
    FileIdentity sizeAndTime = noBirth;
    sizeAndTime.rule = IdentityRule::BySizeAndTime;
    FileIdentity noRule = IdentityOf(0);
    noRule.rule = static_cast<IdentityRule>(0);
    const struct {
        const char* what;
        FileIdentity identity;
        bool bRecordable;
    } cases[] = {
        {"inode and birth", IdentityOf(0), true},
        {"size and time", IdentityOf(1), true},
        {"size and time without a birth", sizeAndTime, true},
        {"inode and birth without a birth", noBirth, false},
        {"no rule", noRule, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsRecordable(c.identity), c.bRecordable);
        Batch batch;
        EXPECT_EQ(batch.Add(c.identity, "a", "b"), c.bRecordable);
    }
}

TEST(JournalFormat, AStartThatCannotBeReadBackIsNotEncoded) {
    Start relative = StartOf("photos", 1);
    Start badToken = StartOf("/p", 1, "0123456789ABCDEF0123456789ABCDEF");
    Start shortToken = StartOf("/p", 1, "0123");
    Start tooMany = StartOf("/p", kMostFiles + 1);
    Start before1970 = StartOf("/p", 1, kToken, -1);
    // The root as this system writes it ("/", "C:\\") counts towards the folder's length.
    const std::size_t nRoot = SystemFolder("/").size();
    Start longFolder = StartOf("/" + std::string(kLongestFolder - nRoot + 1, 'f'), 1);
    Start zeroInFolder = StartOf(std::string("/a\0b", 4), 1);
    for (const Start& start :
         {relative, badToken, shortToken, tooMany, before1970, longFolder, zeroInFolder}) {
        SCOPED_TRACE(start.folder.substr(0, 20) + " " + start.token);
        EXPECT_FALSE(IsValidStart(start));
        EXPECT_EQ(EncodeStart(start), "");
    }
    EXPECT_TRUE(IsValidStart(StartOf("/" + std::string(kLongestFolder - nRoot, 'f'), kMostFiles)));
}

// The journal of a run in five shapes, each cut at every byte of its last record, and with that
// record's place filled with zeros (what a crash can leave where the size reached the disk and
// the data did not).
TEST(JournalFormat, CutAtEveryByteOfItsLastRecord) {
    const std::string head = Head(6);
    const std::string batch1 = BatchRecord(FilesOf(0, 3));
    const std::string results1 = ResultsRecord(0, RenamedOf(0, 3));
    const std::string batch2 = BatchRecord(FilesOf(3, 3));
    const std::string results2 = ResultsRecord(3, RenamedOf(3, 3));
    const std::string end = EncodeEnd(End::Complete, 6);
    const std::string undone = EncodeUndone({1700000200, 6, 0});
    struct Shape {
        const char* what;
        std::string before;
        std::string last;
        Status status;   // of every cut
        size_t nFiles;   // the files a cut journal still stands for
        size_t nResults; // and the results it keeps
        End end;         // the end it still has
    } shapes[] = {
        // The batch being written when the program stopped: its renames never began, the
        // batches before it stand.
        {"second batch last", head + batch1 + results1, batch2, Status::Ok, 3, 3, End::None},
        // The results of the last batch never made it: its renames may have happened, and
        // its files are taken back on what the folder shows.
        {"results last", head + batch1 + results1 + batch2, results2, Status::Ok, 6, 3, End::None},
        // The end never made it to disk: the run counts as cut short.
        {"end last", head + batch1 + results1 + batch2 + results2, end, Status::Ok, 6, 6,
         End::None},
        // Undone without its record: it is offered again.
        {"undone last", head + batch1 + results1 + batch2 + results2 + end, undone, Status::Ok, 6,
         6, End::Complete},
        // A journal takes its name only with its first batch: without one it is no journal.
        {"first batch last", head, batch1, Status::Damaged, 0, 0, End::None},
    };
    for (const Shape& shape : shapes) {
        for (size_t cut = 0; cut <= shape.last.size(); ++cut) {
            const bool bWhole = cut == shape.last.size();
            for (bool bZeros : {false, true}) {
                if (bWhole && bZeros) {
                    continue;
                }
                SCOPED_TRACE(std::string(shape.what) + ", cut after " + std::to_string(cut) +
                             " bytes" + (bZeros ? ", zeros after" : ""));
                std::string bytes = shape.before + shape.last.substr(0, cut);
                if (bZeros) {
                    bytes.append(shape.last.size() - cut, '\0');
                }
                ReadResult result = ParseBoth(bytes);
                SummaryResult summary = Summarize(bytes);
                if (bWhole) {
                    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
                    EXPECT_FALSE(result.run.tailCut);
                    continue;
                }
                EXPECT_EQ(result.status, shape.status) << result.error.words;
                if (shape.status != Status::Ok) {
                    EXPECT_EQ(result.error.code, JournalError::Damaged);
                    EXPECT_FALSE(result.error.words.empty());
                }
                if (bZeros) {
                    // The summary reads no checksum of a batch or results record: where zeros
                    // fill out a cut one, it counts that record's files too.
                    if (summary.status == Status::Ok && result.status == Status::Ok) {
                        EXPECT_GE(summary.summary.files, result.run.size());
                    }
                } else {
                    EXPECT_EQ(summary.status, shape.status) << summary.error.words;
                }
                if (shape.status != Status::Ok) {
                    continue;
                }
                EXPECT_EQ(result.run.size(), shape.nFiles);
                EXPECT_EQ(result.run.ResultCount(), shape.nResults);
                EXPECT_EQ(result.run.end, shape.end);
                EXPECT_FALSE(result.run.undone);
                EXPECT_EQ(result.run.tailCut, cut != 0 || bZeros);
                EXPECT_EQ(result.wholeBytes, shape.before.size());
                if (!bZeros) {
                    EXPECT_EQ(summary.summary.files, shape.nFiles);
                    EXPECT_EQ(summary.summary.results, shape.nResults);
                    EXPECT_EQ(summary.summary.end, shape.end);
                    EXPECT_EQ(summary.summary.tailCut, cut != 0);
                }
            }
        }
    }
}

TEST(JournalFormat, DamageAnywhereButTheTailIsNotTrusted) {
    const std::string last = EncodeEnd(End::Complete, 6);
    const std::string good = Head(6) + BatchRecord(FilesOf(0, 3)) +
                             ResultsRecord(0, RenamedOf(0, 3)) + BatchRecord(FilesOf(3, 3)) +
                             ResultsRecord(3, RenamedOf(3, 3)) + last;
    ASSERT_EQ(Parse(good).status, Status::Ok);
    // Every byte before the last record, flipped in turn.
    for (size_t i = 0; i < good.size() - last.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i) + " flipped");
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
        ReadResult result = ParseBoth(bad);
        // A flipped length may make a record look as if it ran past the end, which is how a
        // cut tail looks; then the journal still never holds more than the records before.
        if (result.status == Status::Ok) {
            EXPECT_TRUE(result.run.tailCut);
            EXPECT_EQ(result.run.end, End::None);
            EXPECT_LE(result.run.size(), 6u);
        } else {
            EXPECT_EQ(result.status, Status::Damaged);
            EXPECT_FALSE(result.error.words.empty());
        }
    }
}

TEST(JournalFormat, GarbageIsReportedAsDamaged) {
    std::mt19937 rnd(7);
    std::string noise(4096, '\0');
    for (char& c : noise) {
        c = static_cast<char>(rnd());
    }
    const std::string header = EncodeHeader();
    std::string version1 = header;
    version1[8] = 1;
    version1 = version1.substr(0, 12) + Crc(version1.substr(0, 12));
    const Start start = StartOf("/p", 2);
    const std::string head = header + EncodeStart(start);
    const std::string batch = BatchRecord(FilesOf(0, 2));
    const std::string ok = head + batch;
    FileIdentity noBirth = IdentityOf(0);
    noBirth.birthNs = 0;
    Start negative = start;
    negative.startNs = -5;
    const struct {
        const char* what;
        std::string bytes;
        const char* why; // the reason, where one is worth pinning down
    } cases[] = {
        {"empty", "", "it is not a journal of this program"},
        {"noise", noise, "it is not a journal of this program"},
        {"text", "This is not a journal\n", "it is not a journal of this program"},
        {"header only", header, "it holds no file of a run"},
        {"the start only", head, "it holds no file of a run"},
        {"a journal of the earlier version", version1 + EncodeStart(start) + batch,
         "it is of another version, or its header is damaged"},
        {"magic and noise", header + noise, nullptr},
        {"a batch before the start", header + batch + EncodeStart(start),
         "its records are out of order"},
        {"two starts", head + EncodeStart(start) + batch, "its records are out of order"},
        {"a batch after the end", ok + EncodeEnd(End::Complete, 2) + BatchRecord(FilesOf(2, 1)),
         "its records are out of order"},
        {"results after the end",
         ok + EncodeEnd(End::Complete, 2) + ResultsRecord(0, RenamedOf(0, 1)),
         "its records are out of order"},
        {"a batch after the undone record",
         ok + EncodeUndone({1, 1, 0}) + BatchRecord(FilesOf(2, 1)), "its records are out of order"},
        {"an end after the undone record",
         ok + EncodeUndone({1, 1, 0}) + EncodeEnd(End::Complete, 2),
         "its records are out of order"},
        {"two ends", ok + EncodeEnd(End::Complete, 2) + EncodeEnd(End::Complete, 2),
         "its records are out of order"},
        {"undone twice", ok + EncodeUndone({1, 1, 0}) + EncodeUndone({1, 1, 0}),
         "its records are out of order"},
        {"an end before any batch", head + EncodeEnd(End::Complete, 2) + batch,
         "its records are out of order"},
        {"an end of no kind", ok + Framed('E', Le(std::uint8_t{0}) + Le(std::uint32_t{1})),
         "its records do not make sense"},
        {"an end of an unknown kind",
         ok + Framed('E', Le(static_cast<std::uint8_t>(static_cast<std::uint8_t>(kLastEnd) + 1)) +
                              Le(std::uint32_t{1})),
         "its records do not make sense"},
        {"a record of a kind never written", ok + Framed('X', "x"), nullptr},
        {"a relative folder", header + RawStart(StartOf("photos", 2), 1) + batch,
         "its start record is damaged"},
        {"a folder case of no kind", header + RawStart(start, 3) + batch,
         "its start record is damaged"},
        {"a start before 1970", header + RawStart(negative, 1) + batch,
         "its start record is damaged"},
        {"a start with a byte too many",
         header + Framed('S', PayloadOf(RawStart(start, 1)) + "x") + batch,
         "its start record is damaged"},
        {"a batch of no files", head + Framed('B', Le(std::uint32_t{0})),
         "its records do not make sense"},
        {"a name with a separator", head + RawBatch({{IdentityOf(0), "a/b", "c"}}),
         "its records do not make sense"},
        {"an empty name", head + RawBatch({{IdentityOf(0), "a", ""}}),
         "its records do not make sense"},
        {"an identity of no rule",
         head + Framed('B', Le(std::uint32_t{1}) + RawFile(0, IdentityOf(0), "a", "b")),
         "its records do not make sense"},
        {"an inode and birth rule without a birth",
         head + Framed('B', Le(std::uint32_t{1}) + RawFile(1, noBirth, "a", "b")),
         "its records do not make sense"},
        {"a batch with a byte too many",
         head + Framed('B', PayloadOf(RawBatch(FilesOf(0, 1))) + "x"),
         "its records do not make sense"},
        {"more files than the start means", head + BatchRecord(FilesOf(0, 3)),
         "a batch holds more files than its run meant to rename"},
        {"a second batch past the start's count", ok + BatchRecord(FilesOf(2, 1)),
         "a batch holds more files than its run meant to rename"},
        {"results before any batch", head + ResultsRecord(0, RenamedOf(0, 1)) + batch,
         "it gives results for files no batch gave"},
        {"results past the files given", ok + ResultsRecord(1, RenamedOf(1, 2)),
         "it gives results for files no batch gave"},
        {"a result given twice",
         ok + ResultsRecord(0, RenamedOf(0, 2)) + ResultsRecord(1, RenamedOf(1, 1)),
         "it gives the result of a file twice"},
        {"results of no files", ok + Framed('R', Le(std::uint32_t{0}) + Le(std::uint32_t{0})),
         "its records do not make sense"},
        {"an outcome of no kind", ok + RawResults(0, {{5, "a"}}), "its records do not make sense"},
        {"a name for a failed rename", ok + RawResults(0, {{0, "a"}}),
         "its records do not make sense"},
        {"no name for a rename done", ok + RawResults(0, {{1, ""}}),
         "its records do not make sense"},
        {"more files than any run renames",
         header + RawStart(StartOf("/p", kMostFiles + 1), 1) + batch,
         "it claims more files than any rename handles"},
        {"larger than its count allows", ok + std::string(LargestJournal(2, 2), '\0'),
         "it is larger than any rename could have written"},
        {"a record in its middle damaged",
         head +
             [&] {
                 std::string b = batch;
                 b[20] = static_cast<char>(b[20] ^ 1);
                 return b;
             }() +
             ResultsRecord(0, RenamedOf(0, 2)),
         "a record in its middle is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadResult result = ParseBoth(c.bytes);
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_FALSE(result.error.words.empty());
        EXPECT_EQ(result.run.size(), 0u);
        if (c.why) {
            EXPECT_EQ(result.error.words, c.why);
        }
    }
}

// A start of a few files, a batch and the rest zeros up to a few hundred megabytes, as a file
// made sparse with ftruncate reads: refused from its head, reading nothing past it.
TEST(JournalFormat, AJournalFarLargerThanItsCountIsRefusedFromItsHead) {
    const struct {
        const char* what;
        std::uint32_t total;
        std::uint32_t claimed;
        const char* why;
    } cases[] = {
        {"ten files", 10, 10, "it is larger than any rename could have written"},
        {"a count over the limit", kMostFiles + 1, kMostFiles + 1,
         "it claims more files than any rename handles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start start = StartOf("/p", c.total);
        CountingFile file;
        file.bytes = EncodeHeader() + RawStart(start, 1) + BatchRecord(FilesOf(0, 1));
        file.size = 300ull << 20;
        const size_t head = EncodeHeader().size() + RawStart(start, 1).size();
        ReadResult result = Parse(file.size, file.reader());
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_EQ(result.error.words, c.why);
        EXPECT_LE(file.ReadUpTo(), head);
        file.reads.clear();
        SummaryResult summary = Summarize(file.size, file.reader());
        EXPECT_EQ(summary.status, Status::Damaged);
        EXPECT_EQ(summary.error.words, c.why);
        EXPECT_LE(file.ReadUpTo(), head);
    }
}

// The bound is what the count could give at most: every file in a batch and a results record of
// its own, with names as long as a name can be, and an end and an undone record. One byte more
// is refused.
TEST(JournalFormat, TheBoundIsTheLargestJournalItsCountCouldGive) {
    constexpr std::uint32_t kFiles = 20;
    const std::string folder = SystemFolder("/photos/" + std::string(100, 'f'));
    std::string bytes = Head(kFiles, folder);
    for (std::uint32_t i = 0; i < kFiles; ++i) {
        const std::string longest(kLongestName, static_cast<char>('a' + i));
        bytes += BatchRecord({{IdentityOf(static_cast<int>(i)), longest, longest}});
        bytes += ResultsRecord(i, {{Outcome::Renamed, longest}});
    }
    // Each file's marks, the most it may have, under the longest names.
    for (std::uint32_t i = 0; i < kFiles; ++i) {
        for (std::uint32_t n = 0; n < kMostMarksPerFile; ++n) {
            bytes += EncodeMark(
                {i, MarkKind::Reservation, std::string(kLongestName, static_cast<char>('A' + n))});
        }
    }
    bytes += EncodeEnd(End::Complete, kFiles);
    for (std::uint32_t n = 0; n < kMostWayBacks; ++n) {
        bytes += EncodeWayBack(WayBackState::Begun, n);
    }
    bytes += EncodeUndone({1, kFiles, 0});
    EXPECT_EQ(bytes.size(), LargestJournal(kFiles, folder.size()));
    ReadResult result = ParseBoth(bytes);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.size(), kFiles);
    EXPECT_EQ(result.run.ResultCount(), kFiles);
    bytes += '\0';
    EXPECT_EQ(Parse(bytes).error.words, "it is larger than any rename could have written");
}

// A batch that claims every file the limit allows in a record of a few bytes is refused before
// room is made for its files.
TEST(JournalFormat, ABatchWhoseCountItsLengthCannotHoldIsRefused) {
    const std::string head = Head(kMostFiles);
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"the limit in a few bytes",
         Framed('B', Le(kMostFiles) + RawFile(2, IdentityOf(1), "a", "b"))},
        {"two files in the bytes of one",
         Framed('B', Le(std::uint32_t{2}) + RawFile(2, IdentityOf(1), "a", "b"))},
        {"results of many in the bytes of one",
         BatchRecord(FilesOf(0, 5)) + Framed('R', Le(std::uint32_t{0}) + Le(std::uint32_t{5}) +
                                                      Le(std::uint8_t{1}) + Name16("x"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountingFile file{head + c.record, (head + c.record).size(), {}};
        ReadResult result = Parse(file.size, file.reader());
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_EQ(result.error.words, "its records do not make sense");
        EXPECT_EQ(result.run.size(), 0u);
    }
}

// Of a batch or results record the summary reads the frame and the counts, never a name: for a
// large run only a few bytes in a thousand.
TEST(JournalFormat, TheSummaryReadsNoName) {
    CountingFile file;
    file.bytes = Head(10000);
    struct Span {
        std::uint64_t from;
        std::uint64_t to;
    };
    std::vector<Span> names; // where the files of the records lie, past their counts
    for (int b = 0; b < 10; ++b) {
        for (const std::string& record :
             {BatchRecord(FilesOf(1000 * b, 1000)),
              ResultsRecord(static_cast<std::uint32_t>(1000 * b), RenamedOf(1000 * b, 1000))}) {
            const std::uint64_t at = file.bytes.size();
            names.push_back({at + 5 + (record[4] == 'B' ? 4 : 8), at + record.size() - 4});
            file.bytes += record;
        }
    }
    file.bytes += EncodeEnd(End::Aborted, 9000);
    file.size = file.bytes.size();

    SummaryResult summary = Summarize(file.size, file.reader());
    ASSERT_EQ(summary.status, Status::Ok) << summary.error.words;
    EXPECT_EQ(summary.summary.files, 10000u);
    EXPECT_EQ(summary.summary.results, 10000u);
    EXPECT_EQ(summary.summary.end, End::Aborted);
    EXPECT_EQ(summary.summary.attempted, 9000u);
    EXPECT_FALSE(summary.summary.undone);
    EXPECT_LT(file.BytesRead() * 100, file.size);
    for (const auto& [offset, n] : file.reads) {
        for (const Span& span : names) {
            EXPECT_FALSE(offset < span.to && offset + n > span.from)
                << "read " << n << " bytes at " << offset;
        }
    }
}

// Reading through ReadAt holds one record at a time, never the whole journal.
TEST(JournalFormat, ParsingAFileHoldsOneRecordAtATime) {
    CountingFile file;
    file.bytes = Head(4000);
    size_t largest = 0;
    for (int b = 0; b < 4; ++b) {
        const std::string record = BatchRecord(FilesOf(1000 * b, 1000));
        largest = std::max(largest, record.size());
        file.bytes += record;
    }
    file.size = file.bytes.size();
    ReadResult result = Parse(file.size, file.reader());
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    ExpectFiles(result.run, FilesOf(0, 4000));
    EXPECT_LE(file.LargestRead(), largest);
}

} // namespace
