// The journal's reading under random bytes: whatever a file holds, reading it never runs past
// its bytes, reading in memory and through ReadAt agree, a journal read as whole holds only
// what a run could have written, its summary says what the whole says, and writing the run it
// read out again gives back the same run. A broken rule aborts, and libFuzzer keeps the input.
#include "platform/files/journal/Format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace tolvane::journal;
using tolvane::FileIdentity;

namespace {

void Check(bool bHolds, const char* what) {
    if (!bHolds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.rule == b.rule && a.inode == b.inode && a.birthNs == b.birthNs && a.size == b.size &&
           a.mtimeNs == b.mtimeNs;
}

bool SameFile(const FileView& a, const FileView& b) {
    return SameIdentity(a.identity, b.identity) && a.oldName == b.oldName &&
           a.wantedName == b.wantedName && a.bHasResult == b.bHasResult && a.outcome == b.outcome &&
           a.resultName == b.resultName;
}

// The run written out again: one batch of all its files, the result of each file in a record
// of its own, its end, its open mark and its last way back record, and its undone record.
std::string Rewritten(const Run& run) {
    std::string bytes = EncodeHeader() + EncodeStart(run.start);
    Batch batch;
    for (size_t i = 0; i < run.size(); ++i) {
        const FileView file = run.File(i);
        Check(batch.Add(file.identity, file.oldName, file.wantedName), "a file read goes back in");
    }
    bytes += batch.Record();
    for (size_t i = 0; i < run.size(); ++i) {
        const FileView file = run.File(i);
        if (file.bHasResult) {
            Results results(static_cast<std::uint32_t>(i));
            Check(results.Add(file.outcome, file.resultName), "a result read goes back in");
            bytes += results.Record();
        }
    }
    if (run.end != End::None) {
        bytes += EncodeEnd(run.end, run.attempted);
    }
    if (run.openMark) {
        bytes += EncodeMark(*run.openMark);
    }
    if (run.wayBack != WayBackState::None) {
        bytes += EncodeWayBack(run.wayBack, 0);
    }
    if (run.undone) {
        bytes += EncodeUndone(run.undoneRecord);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ReadResult inMemory = Parse(bytes);
    const ReadAt readAt = [&](std::uint64_t offset, size_t n, char* pOut) {
        Check(offset <= size && n <= size - offset, "reads stay within the file");
        std::memcpy(pOut, data + offset, n);
        return true;
    };
    const ReadResult read = Parse(size, readAt);
    Check(read.status == inMemory.status && read.error.words == inMemory.error.words &&
              read.run.size() == inMemory.run.size() && read.run.tailCut == inMemory.run.tailCut &&
              read.wholeBytes == inMemory.wholeBytes,
          "reading in memory and through ReadAt agree");
    const SummaryResult summary = Summarize(size, readAt);
    Check(Summarize(bytes).status == summary.status,
          "summaries in memory and through ReadAt agree");
    if (inMemory.status != Status::Ok) {
        Check(!inMemory.error.words.empty() && inMemory.run.empty(),
              "damage says why and holds no file");
        return 0;
    }
    const Run& run = inMemory.run;
    Check(IsValidStart(run.start), "the start is one a run writes");
    Check(!run.empty() && run.size() <= run.start.total, "the files are those the start means");
    Check(run.ResultCount() <= run.size(), "no more results than files");
    Check(inMemory.wholeBytes <= size, "the whole records lie within the bytes");
    Check(!run.openMark || (run.openMark->file < run.size() && IsFileName(run.openMark->name) &&
                            run.marks != 0 && !run.undone),
          "an open mark is of a file of the run, under a file name, before any undone record");
    Check(size <= LargestJournal(run.start.total, run.start.folder.size()), "the bound holds");
    for (size_t i = 0; i < run.size(); ++i) {
        const FileView file = run.File(i);
        Check(IsRecordable(file.identity), "every identity has its rule");
        Check(IsFileName(file.oldName) && IsFileName(file.wantedName), "names are file names");
        Check(!file.bHasResult || FitsOutcome(file.outcome, file.resultName),
              "a result's name fits its outcome");
    }
    if (!run.tailCut) {
        Check(summary.status == Status::Ok && summary.summary.files == run.size() &&
                  summary.summary.results == run.ResultCount() && summary.summary.end == run.end &&
                  summary.summary.undone == run.undone && summary.summary.start == run.start &&
                  summary.summary.wayBack == run.wayBack &&
                  summary.summary.wayBacks == run.wayBacks,
              "the summary of a whole journal says what the journal says");
    }
    const ReadResult again = Parse(Rewritten(run));
    Check(again.status == Status::Ok && !again.run.tailCut && again.run.start == run.start &&
              again.run.size() == run.size() && again.run.end == run.end &&
              again.run.attempted == run.attempted && again.run.undone == run.undone &&
              again.run.openMark == run.openMark && again.run.wayBack == run.wayBack,
          "the run written out again reads back");
    for (size_t i = 0; i < run.size(); ++i) {
        Check(SameFile(again.run.File(i), run.File(i)), "every file reads back as it was");
    }
    return 0;
}
