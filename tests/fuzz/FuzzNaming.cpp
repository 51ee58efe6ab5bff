// The naming rules under random names, options and list items: whatever the bytes, a new name
// never holds the folder separator unless the user typed one, the pieces land where the rules
// put them, and the extension list matches what it lists. A broken rule aborts, and libFuzzer
// keeps the input that did it. The rules are worked out on a value of the form's fields, as
// the run takes them, without a window.
#include "engine/FormFields.h"
#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "engine/RunOptions.h"
#include "engine/RunWords.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool bHolds, const char* what) {
    if (!bHolds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool HasSeparator(const std::string& s) {
    return s.find('/') != std::string::npos;
}

std::string Trimmed(const std::string& s) {
    CString c(s);
    c.TrimLeft();
    c.TrimRight();
    return c.str();
}

int Width(int limit) {
    int width = 1;
    for (int bound = 9; width < 6 && limit > bound; bound = bound * 10 + 9) {
        ++width;
    }
    return width;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    tolvane::FormFields form;
    const uint8_t flags = fdp.ConsumeIntegral<uint8_t>();
    form.bUseCurrentName = flags & 1;
    form.bAutoNumber = (flags >> 1) & 1;
    form.bNameLower = (flags >> 2) & 1;
    form.bNameUpper = (flags >> 3) & 1;
    form.bExtLower = (flags >> 4) & 1;
    form.bExtUpper = (flags >> 5) & 1;
    form.bChangeExt = (flags >> 6) & 1;
    form.nFileScope = (flags >> 7) & 1;
    const int number = fdp.ConsumeIntegralInRange<int>(-100000, 1000000);
    const int count = fdp.ConsumeIntegralInRange<int>(1, 1000000);
    const std::string prefix = fdp.ConsumeRandomLengthString(40);
    const std::string suffix = fdp.ConsumeRandomLengthString(40);
    const std::string newExt = fdp.ConsumeRandomLengthString(20);
    const std::string name = fdp.ConsumeRandomLengthString(300);
    std::vector<std::string> items;
    for (size_t i = fdp.ConsumeIntegralInRange<size_t>(0, 6); i > 0; --i) {
        items.push_back(fdp.ConsumeRandomLengthString(12));
    }
    const std::string ext = fdp.ConsumeRemainingBytesAsString();

    // The extension split.
    CString strExtension;
    int nBaseLength = -1;
    tolvane::SplitExtension(CString(name), strExtension, nBaseLength);
    const size_t dot = name.rfind('.');
    Check(nBaseLength == static_cast<int>(dot == std::string::npos ? name.size() : dot),
          "the base ends at the last dot, or is the whole name");
    Check(strExtension.str() == (dot == std::string::npos ? "" : name.substr(dot + 1)),
          "the extension is what follows the last dot");

    // The list: an extension is listed when an item, less one leading dot, equals it ignoring
    // case. The items are the list as its box holds it, texts up to a zero byte.
    bool bListed = false;
    for (const std::string& item : items) {
        std::string bare = item.c_str();
        form.extensionItems.push_back(CString(bare));
        if (!bare.empty() && bare[0] == '.') {
            bare.erase(0, 1);
        }
        bListed = bListed || CString(ext).CompareNoCase(CString(bare)) == 0;
    }

    // The number: as wide as the limit needs, the last digits of the zero-padded text.
    const int limit = number > 0 && count > INT32_MAX - number ? INT32_MAX : number + count;
    const CString strNumber = tolvane::FormatNumber(number, limit);
    const std::string padded = "000000" + std::to_string(number);
    Check(strNumber.GetLength() == Width(limit), "the number is as wide as the limit needs");
    Check(padded.compare(padded.size() - static_cast<size_t>(Width(limit)), std::string::npos,
                         strNumber.str()) == 0,
          "the number is the end of its zero-padded text");

    // The options as a run takes them from the form.
    form.strPrefix = CString(prefix.data(), static_cast<int>(prefix.size()));
    form.strSuffix = CString(suffix.data(), static_cast<int>(suffix.size()));
    form.strNewExt = CString(newExt);
    const CString strDotted = tolvane::DottedExtension(form.strNewExt);
    const tolvane::RunOptions options = tolvane::OptionsFromForm(form, number, limit, strDotted);
    Check(static_cast<int>(options.listedExtensions.size()) == static_cast<int>(items.size()),
          "every item is kept");
    Check(tolvane::IsListedExtension(options.listedExtensions, CString(ext)) == bListed,
          "an extension is listed exactly when an item says so");
    Check(options.strPrefix.str() == Trimmed(prefix) && options.strSuffix.str() == Trimmed(suffix),
          "the prefix and the suffix are taken trimmed");

    // The new base name.
    const CString strName = CString(name).Left(nBaseLength);
    CString strCurrent = strName;
    if (form.bNameLower != 0) {
        strCurrent.MakeLower();
    }
    if (form.bNameUpper != 0) {
        strCurrent.MakeUpper();
    }
    (void)tolvane::NameFormatSummary(form, strName, number, limit);
    const std::string base = tolvane::NewBaseName(options, strName, number).str();
    const std::string wanted =
        Trimmed(prefix) + (form.bUseCurrentName == 1 ? strCurrent.str() : std::string()) +
        (form.bAutoNumber == 1 ? strNumber.str() : std::string()) + Trimmed(suffix);
    Check(base == wanted, "prefix, current name, number and suffix, in that order");
    if (form.bUseCurrentName == 1) {
        Check(tolvane::CurrentNameAsUsed(options, strName) == strCurrent,
              "the current name is case-changed as the options say");
    }
    if (!HasSeparator(prefix) && !HasSeparator(suffix) && !HasSeparator(name)) {
        Check(!HasSeparator(base), "no separator in a new name unless one was typed");
    }

    // The extension part.
    Check(strDotted.IsEmpty() || strDotted[0] == '.', "a replacement extension starts with a dot");
    Check(Trimmed(strDotted.str()) == strDotted.str(),
          "a replacement extension has no blanks around it");
    const CString strPart =
        tolvane::ExtensionPart(options, form.bChangeExt != 0 ? strDotted : strExtension);
    if (form.bChangeExt == 0) {
        Check(!strPart.IsEmpty() && strPart[0] == '.', "a kept extension follows a dot");
    }
    if (!HasSeparator(newExt) && !HasSeparator(name)) {
        Check(!HasSeparator(strPart.str()), "no separator in an extension unless one was typed");
    }
    return 0;
}
