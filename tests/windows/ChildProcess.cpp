#include "ChildProcess.h"

#include "platform/files/windows/WideNames.h"

#include <windows.h>

namespace tolvane::test {

namespace {

void Close(void*& handle) {
    if (handle != nullptr) {
        ::CloseHandle(handle);
        handle = nullptr;
    }
}

// A pipe whose end for the child is inherited and whose end for the suite is not.
bool MakePipe(HANDLE* pRead, HANDLE* pWrite, bool bChildReads) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(pRead, pWrite, &inherited, 0)) {
        return false;
    }
    return ::SetHandleInformation(bChildReads ? *pWrite : *pRead, HANDLE_FLAG_INHERIT, 0) != 0;
}

} // namespace

ChildProcess::ChildProcess(std::wstring commandLine) {
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!MakePipe(&childInput, &m_input, true) || !MakePipe(&m_output, &childOutput, false)) {
        return;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &info)) {
        m_process = info.hProcess;
        m_nId = static_cast<long>(info.dwProcessId);
        ::CloseHandle(info.hThread);
    }
    // The child's ends are the child's alone now: the pipes break when the child ends.
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
}

ChildProcess::~ChildProcess() {
    if (m_process != nullptr && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
        Terminate();
    }
    Close(m_input);
    Close(m_output);
    Close(m_process);
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char c = 0;
    DWORD nRead = 0;
    while (::ReadFile(m_output, &c, 1, &nRead, nullptr) && nRead == 1 && c != '\n') {
        if (c != '\r') {
            line += c;
        }
    }
    return line;
}

void ChildProcess::CloseInput() {
    Close(m_input);
}

void ChildProcess::Terminate() {
    ::TerminateProcess(m_process, 9);
    ::WaitForSingleObject(m_process, INFINITE);
}

unsigned long ChildProcess::Wait() {
    ::WaitForSingleObject(m_process, INFINITE);
    DWORD nCode = 0;
    ::GetExitCodeProcess(m_process, &nCode);
    return nCode;
}

std::wstring ProgramBesideThisOne(const std::wstring& name) {
    std::wstring path(32768, L'\0');
    const DWORD nLength =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(nLength);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

std::wstring LockHolderCommand(const std::string& lockPath) {
    const tolvane::Expected<std::wstring> wide = tolvane::Wtf8ToWide(lockPath);
    return L"\"" + ProgramBesideThisOne(L"tolvane_lock_holder.exe") + L"\" \"" +
           (wide ? *wide : std::wstring()) + L"\"";
}

} // namespace tolvane::test
