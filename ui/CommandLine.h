// The program's command line: `tolvane [FOLDER]`, `--help`, `--version`. The dialog itself
// reads no command line; the folder reaches it through CRenameDlg::m_strFolderFromOutside.
#pragma once

#include "platform/text/String.h"

#include <cstdio>
#include <vector>

namespace tolvane {

struct CommandLine {
    enum class Action { Run, PrintHelp, PrintVersion, Refuse };
    Action action = Action::Run;
    // The folder to start with (empty: the stored one), already resolved against the working
    // folder by FolderFromOutside.
    CString strFolder;
    // Why the line is refused, for Refuse.
    CString strProblem;
};

// args holds the arguments after the program's name. "--" ends the options, so that a folder
// whose name begins with "-" can be named.
CommandLine ParseCommandLine(const std::vector<CString>& args, const CString& strWorkingFolder);

// What --help prints.
CString GetCommandLineHelp();

// What the program answers a line it does not run with: the help, the version, or why the line
// is refused, and the exit status (0, or 2 for a refused line). For Run, no text and 0.
struct CommandLineAnswer {
    CString strText;
    // The standard error's (a refused line), else the standard output's.
    bool bError = false;
    int nStatus = 0;
};
CommandLineAnswer AnswerOf(const CommandLine& line);

// Prints what the line asks for (help, the version, or why it is refused) and gives the exit
// status: 0, or 2 for a refused line. Nothing is printed for Run.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

} // namespace tolvane
