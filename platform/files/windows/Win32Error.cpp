#include "platform/files/windows/Win32Error.h"

#include "platform/files/windows/WideNames.h"

#include <windows.h>

namespace tolvane {

namespace {

struct PortableMeaning {
    DWORD nCode;
    std::errc condition;
};

// What a Win32 code means in the terms the portable layers test. Several codes say the same
// thing: CreateFileW reports a taken name as ERROR_FILE_EXISTS, MoveFileExW as
// ERROR_ALREADY_EXISTS.
constexpr PortableMeaning kMeanings[] = {
    {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_BAD_NETPATH, std::errc::no_such_file_or_directory},
    {ERROR_INVALID_DRIVE, std::errc::no_such_file_or_directory},
    {ERROR_ACCESS_DENIED, std::errc::permission_denied},
    {ERROR_PRIVILEGE_NOT_HELD, std::errc::operation_not_permitted},
    {ERROR_ALREADY_EXISTS, std::errc::file_exists},
    {ERROR_FILE_EXISTS, std::errc::file_exists},
    {ERROR_SHARING_VIOLATION, std::errc::device_or_resource_busy},
    {ERROR_LOCK_VIOLATION, std::errc::device_or_resource_busy},
    {ERROR_NOT_SAME_DEVICE, std::errc::cross_device_link},
    {ERROR_DIR_NOT_EMPTY, std::errc::directory_not_empty},
    {ERROR_DIRECTORY, std::errc::not_a_directory},
    {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    {ERROR_INVALID_NAME, std::errc::invalid_argument},
    {ERROR_INVALID_PARAMETER, std::errc::invalid_argument},
    {ERROR_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
    {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
    {ERROR_OUTOFMEMORY, std::errc::not_enough_memory},
    {ERROR_INVALID_HANDLE, std::errc::bad_file_descriptor},
    {ERROR_MORE_DATA, std::errc::value_too_large},
    {ERROR_NOT_SUPPORTED, std::errc::not_supported},
    {ERROR_INVALID_FUNCTION, std::errc::function_not_supported},
    {ERROR_CALL_NOT_IMPLEMENTED, std::errc::function_not_supported},
    {ERROR_NO_UNICODE_TRANSLATION, std::errc::illegal_byte_sequence},
};

class Win32ErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "win32"; }
    std::string message(int nCode) const override {
        return Win32Words(static_cast<std::uint32_t>(nCode));
    }
    std::error_condition default_error_condition(int nCode) const noexcept override {
        for (const PortableMeaning& meaning : kMeanings) {
            if (meaning.nCode == static_cast<DWORD>(nCode)) {
                return std::make_error_condition(meaning.condition);
            }
        }
        return {nCode, *this};
    }
};

// FormatMessageW in one language; the empty text when the system has no words in it.
std::wstring SystemWords(DWORD nCode, DWORD nLanguage) {
    wchar_t* pBuffer = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, nCode, nLanguage, reinterpret_cast<wchar_t*>(&pBuffer), 0, nullptr);
    std::wstring words(pBuffer ? pBuffer : L"", nLength);
    ::LocalFree(pBuffer);
    return words;
}

} // namespace

const std::error_category& Win32Category() {
    static const Win32ErrorCategory s_category;
    return s_category;
}

std::error_code Win32Code(std::uint32_t nCode) {
    return {static_cast<int>(nCode), Win32Category()};
}

std::error_code LastWin32Code() {
    return Win32Code(::GetLastError());
}

std::string Win32Words(std::uint32_t nCode) {
    // The program speaks English whatever the user's language, as it does on Linux; a system
    // without English words for the code gives them in its own.
    std::wstring words = SystemWords(nCode, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (words.empty()) {
        words = SystemWords(nCode, 0);
    }
    while (!words.empty() &&
           (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ')) {
        words.pop_back();
    }
    if (words.empty()) {
        return "Error " + std::to_string(nCode);
    }
    return WideToWtf8(words);
}

Error Win32Failure(std::error_code code, std::string_view what) {
    return Error(code, std::string(what) + ": " + code.message());
}

} // namespace tolvane
