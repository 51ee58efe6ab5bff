// A child process of a suite, started with CreateProcessW, with a pipe to its standard input
// and one from its standard output, so that a test can wait for the child to say it is ready,
// end it by closing its input, or kill it with TerminateProcess.
#pragma once

#include <string>

namespace tolvane::test {

class ChildProcess {
public:
    // Starts the command line (UTF-16, as CreateProcessW takes it); Started() tells whether it
    // did.
    explicit ChildProcess(std::wstring commandLine);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_process != nullptr; }
    long Id() const { return m_nId; }

    // One line of the child's output, without its line break; empty when the child ended first.
    std::string ReadLine();
    // Closes the child's input: a child that reads it to its end then ends.
    void CloseInput();
    // Kills the child as a crash would, without its own code running.
    void Terminate();
    // Waits for the child to end; its exit code.
    unsigned long Wait();

private:
    void* m_process = nullptr;
    void* m_input = nullptr;  // the write end of the child's standard input
    void* m_output = nullptr; // the read end of the child's standard output
    long m_nId = 0;
};

// The full path of a program built beside the running suite.
std::wstring ProgramBesideThisOne(const std::wstring& name);

// The command line of the lock's helper (tolvane_lock_holder, beside the suite) for the lock
// file at the WTF-8 path: it takes the lock, says "held" or "refused ...", and holds it until
// its input ends.
std::wstring LockHolderCommand(const std::string& lockPath);

} // namespace tolvane::test
