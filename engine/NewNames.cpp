#include "engine/NewNames.h"

#include <charconv>
#include <cstring>

namespace tolvane {

namespace {

// The widths of the numbers: the first limit a width holds no more, and the width below it.
struct WidthStep {
    int nAbove;
    int nWidth;
};
constexpr WidthStep kWidths[] = {{99999, 6}, {9999, 5}, {999, 4}, {99, 3}, {9, 2}};

int NumberWidth(int nLimit) {
    for (const WidthStep& step : kWidths) {
        if (nLimit > step.nAbove) {
            return step.nWidth;
        }
    }
    return 1;
}

void ApplyCase(CString& str, bool bLower, bool bUpper) {
    if (bLower) {
        str.MakeLower();
    }
    if (bUpper) {
        str.MakeUpper();
    }
}

} // namespace

void SplitExtension(const CString& strName, CString& strExtension, int& nBaseLength) {
    int nDot = strName.ReverseFind('.');
    if (nDot < 0) {
        strExtension.Empty();
        nBaseLength = strName.GetLength();
    } else {
        strExtension = strName.Right(strName.GetLength() - nDot - 1);
        nBaseLength = nDot;
    }
}

CString FormatNumber(int nNumber, int nLimit) {
    const int nWidth = NumberWidth(nLimit);
    // Six zeros, then the number, of which the last nWidth characters: written in place, since
    // a run makes one per file.
    char szNumber[6 + 12];
    std::memcpy(szNumber, "000000", 6);
    char* pEnd = std::to_chars(szNumber + 6, szNumber + sizeof szNumber, nNumber).ptr;
    int nLength = static_cast<int>(pEnd - szNumber);
    int nTake = nWidth < nLength ? nWidth : nLength;
    return CString(pEnd - nTake, nTake);
}

CString CurrentNameAsUsed(const RunOptions& options, const CString& strCurrentName) {
    CString strName = strCurrentName;
    if (options.bUseCurrentName) {
        ApplyCase(strName, options.bNameLower, options.bNameUpper);
    }
    return strName;
}

CString NewBaseName(const RunOptions& options, const CString& strCurrentName, int nNumber) {
    CString strResult = options.strPrefix;
    if (options.bUseCurrentName) {
        strResult += CurrentNameAsUsed(options, strCurrentName);
    }
    if (options.bAutoNumber) {
        strResult += FormatNumber(nNumber, options.nNumberLimit);
    }
    strResult += options.strSuffix;
    return strResult;
}

CString ExtensionPart(const RunOptions& options, const CString& strExtension) {
    CString strPart = options.bChangeExt ? strExtension : CString('.') + strExtension;
    ApplyCase(strPart, options.bExtLower, options.bExtUpper);
    return strPart;
}

CString NewFileName(const RunOptions& options, const CString& strName, int nNumber) {
    CString strExtension;
    int nBaseLength = 0;
    SplitExtension(strName, strExtension, nBaseLength);
    CString strTo = NewBaseName(options, strName.Left(nBaseLength), nNumber);
    strTo += ExtensionPart(options, options.bChangeExt ? options.strNewExtDotted : strExtension);
    return strTo;
}

CString DottedExtension(const CString& strNewExt) {
    CString strDotted = strNewExt;
    strDotted.TrimLeft();
    strDotted.TrimRight();
    if (!strDotted.IsEmpty() && strDotted[0] != '.') {
        strDotted = CString(".") + strDotted;
    }
    return strDotted;
}

} // namespace tolvane
