#include "engine/RunWords.h"

#include "engine/NewNames.h"

#include <limits>
#include <string>

namespace tolvane {

namespace {

// The spans of time left and how each is said: below so many seconds, either words said as they
// are or "about" a count of units (of so many seconds each), rounded to a multiple of round.
struct Span {
    long long below;
    long long unit;  // seconds per unit; 0: the words are said as they are
    long long round; // the count is rounded to a multiple of this
    const char* words;
};
constexpr Span kSpans[] = {
    {10, 0, 1, "a few seconds"},      {55, 1, 10, "seconds"},
    {90, 0, 1, "about a minute"},     {55 * 60, 60, 1, "minutes"},
    {90 * 60, 0, 1, "about an hour"}, {std::numeric_limits<long long>::max(), 3600, 1, "hours"},
};

// The words of each kind of run: "<before>N of M<after>" while it lasts, and the stop
// question "<stop>N of M<stopAfter>".
struct KindWords {
    RunKind kind;
    const char* pszBefore;
    const char* pszAfter;
    const char* pszStop;
    const char* pszStopAfter;
};
constexpr const char* kUndoStop = "Stop undoing? ";
constexpr const char* kUndoStopAfter =
    " files have their old names back; the others keep their new names, and Undo can take them "
    "back.";
constexpr KindWords kKindWords[] = {
    {RunKind::Rename, "Renaming ", "", "Stop renaming? ",
     " files have their new names; Undo can take them back."},
    {RunKind::UndoLook, "Looking at ", " files", kUndoStop, kUndoStopAfter},
    {RunKind::Undo, "Undoing ", "", kUndoStop, kUndoStopAfter},
};

const KindWords& WordsOf(RunKind kind) {
    for (const KindWords& words : kKindWords) {
        if (words.kind == kind) {
            return words;
        }
    }
    return kKindWords[0];
}

} // namespace

std::string CountText(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return n < 0 ? "-" + digits : digits;
}

CString StopQuestionText(RunKind kind, int nNamed, int nTotal) {
    const KindWords& words = WordsOf(kind);
    return CString(words.pszStop + CountText(nNamed) + " of " + CountText(nTotal) +
                   words.pszStopAfter);
}

CString TimeLeftText(std::chrono::seconds left) {
    const long long s = left.count() < 0 ? 0 : static_cast<long long>(left.count());
    for (const Span& span : kSpans) {
        if (s >= span.below) {
            continue;
        }
        if (span.unit == 0) {
            return CString(std::string(span.words) + " left");
        }
        const long long step = span.unit * span.round;
        const long long n = (s + step / 2) / step * span.round;
        return CString("about " + CountText(n) + " " + span.words + " left");
    }
    return CString();
}

CString RunProgressText(RunKind kind, int nDone, int nTotal,
                        std::chrono::steady_clock::duration elapsed) {
    if (elapsed < kWordsAfter) {
        return CString();
    }
    const KindWords& words = WordsOf(kind);
    std::string text =
        words.pszBefore + CountText(nDone) + " of " + CountText(nTotal) + words.pszAfter;
    if (elapsed >= kEstimateAfter && nDone > 0 && nDone < nTotal) {
        // The pace so far, the run's own waits for the disk included.
        const double seconds = std::chrono::duration<double>(elapsed).count() *
                               static_cast<double>(nTotal - nDone) / static_cast<double>(nDone);
        text += ", " + TimeLeftText(std::chrono::seconds(static_cast<long long>(seconds))).str();
    }
    return CString(text);
}

CString NameFormatSummary(const FormFields& form, const CString& strCurrentName, int nNumber,
                          int nLimit) {
    CString strSummary;
    if (form.strPrefix != "") {
        strSummary = form.strPrefix + " + ";
    }
    if (form.bUseCurrentName == 1) {
        strSummary += strCurrentName + " + ";
    }
    if (form.bAutoNumber == 1) {
        strSummary += FormatNumber(nNumber, nLimit) + " + ";
    }
    if (form.strSuffix != "") {
        strSummary += form.strSuffix;
    } else {
        strSummary = strSummary.Left(strSummary.GetLength() - 3);
    }
    return strSummary;
}

CString ConfirmationText(const FormFields& form, int nCount, const CString& strSummary,
                         const CString& strNewExtDotted) {
    CString strMessage = "Total files to rename: ";
    strMessage += CString(std::to_string(nCount));
    strMessage += "    Folder: ";
    strMessage += form.strFolder;
    strMessage += "     New name format: ";
    strMessage += strSummary;
    strMessage += "\n";
    if (form.bNameUpper != 0 || form.bNameLower != 0 || form.bExtLower != 0 ||
        form.bExtUpper != 0) {
        strMessage += "with case change.\n";
    }
    if (form.bChangeExt != 0) {
        strMessage += "All extensions will be changed to: ' ";
        strMessage += strNewExtDotted;
        strMessage += " '\n";
    }
    strMessage += "       Begin renaming?";
    return strMessage;
}

} // namespace tolvane
