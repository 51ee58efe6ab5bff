#include "platform/files/windows/NoReplaceRename.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <string>

namespace tolvane {

namespace {

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring LastStep(const std::wstring& path) {
    const size_t nSlash = path.find_last_of(L'\\');
    return nSlash == std::wstring::npos ? path : path.substr(nSlash + 1);
}

// The name the folder holds for the last step of the path, in the case it is stored in; the
// empty text when there is none.
std::wstring StoredName(const std::wstring& extendedPath) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileExW(extendedPath.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        return {};
    }
    ::FindClose(find);
    return data.cFileName;
}

} // namespace

Status RenameNoReplace(std::string_view from, std::string_view to) {
    const std::string what = "cannot rename " + std::string(from) + " to " + std::string(to);
    Expected<std::wstring> wideFrom = ExtendedPath(from);
    if (!wideFrom) {
        return Error(wideFrom.error().code, what + ": " + wideFrom.error().Words());
    }
    Expected<std::wstring> wideTo = ExtendedPath(to);
    if (!wideTo) {
        return Error(wideTo.error().code, what + ": " + wideTo.error().Words());
    }
    // No flag: no replacing, no copying. MOVEFILE_WRITE_THROUGH matters only for a copy.
    if (!::MoveFileExW(wideFrom->c_str(), wideTo->c_str(), 0)) {
        return Win32Failure(LastWin32Code(), what);
    }
    const bool bCaseAlone = *wideFrom != *wideTo && EqualIgnoringCase(*wideFrom, *wideTo);
    if (bCaseAlone && StoredName(*wideTo) != LastStep(*wideTo)) {
        return Error(std::make_error_code(std::errc::operation_not_supported),
                     what + ": the file system kept the name's case");
    }
    return {};
}

Status ChangeCaseThrough(std::string_view from, std::string_view temporary, std::string_view to) {
    if (Status status = RenameNoReplace(from, temporary)) {
        return status;
    }
    Status status = RenameNoReplace(temporary, to);
    if (!status) {
        return {};
    }
    if (Status back = RenameNoReplace(temporary, from)) {
        return Error(status.code, status.Words() + "; the file keeps the name " +
                                      std::string(temporary) + " (" + back.Words() + ")");
    }
    return status;
}

} // namespace tolvane
