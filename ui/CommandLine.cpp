#include "ui/CommandLine.h"

#include "platform/files/FolderFromOutside.h"
#include "res/Version.h"

namespace tolvane {

namespace {

struct Option {
    const char* name;
    CommandLine::Action action;
};

const Option kOptions[] = {
    {"--help", CommandLine::Action::PrintHelp},
    {"-h", CommandLine::Action::PrintHelp},
    {"--version", CommandLine::Action::PrintVersion},
};

CommandLine Refused(const CString& strProblem) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.strProblem = strProblem;
    return line;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<CString>& args, const CString& strWorkingFolder) {
    CommandLine line;
    std::vector<CString> folders;
    bool bOptionsEnded = false;
    for (const CString& arg : args) {
        if (bOptionsEnded || arg.IsEmpty() || arg.GetAt(0) != '-' || arg == "-") {
            folders.push_back(arg);
            continue;
        }
        if (arg == "--") {
            bOptionsEnded = true;
            continue;
        }
        const Option* pFound = nullptr;
        for (const Option& option : kOptions) {
            if (arg == option.name) {
                pFound = &option;
            }
        }
        if (!pFound) {
            return Refused("unknown option " + arg);
        }
        // --help and --version answer at once, whatever else the line holds.
        line.action = pFound->action;
        return line;
    }
    if (folders.size() > 1) {
        return Refused("one folder at most, not " + CString(std::to_string(folders.size())));
    }
    if (!folders.empty()) {
        line.strFolder = FolderFromOutside(folders[0], strWorkingFolder);
        if (line.strFolder.IsEmpty()) {
            return Refused("the folder name is empty");
        }
    }
    return line;
}

CString GetCommandLineHelp() {
    return "Usage: tolvane [FOLDER]\n"
           "\n"
           "Renames, in one folder, every file that passes a filter: to a prefix, the current\n"
           "name, a running number and a suffix, after counting the files and asking Yes or No.\n"
           "\n"
           "FOLDER goes into the folder field in place of the stored folder, for this run only;\n"
           "the stored folder changes only when you press OK. A file stands for the folder it\n"
           "is in. Without FOLDER the dialog starts with the stored folder.\n"
           "\n"
           "  --help     show this help and stop\n"
           "  --version  show the version and stop\n";
}

CommandLineAnswer AnswerOf(const CommandLine& line) {
    switch (line.action) {
    case CommandLine::Action::Run:
        return {};
    case CommandLine::Action::PrintHelp:
        return {GetCommandLineHelp(), false, 0};
    case CommandLine::Action::PrintVersion:
        return {"tolvane " TOLVANE_VERSION_TEXT "\n", false, 0};
    case CommandLine::Action::Refuse:
        return {"tolvane: " + line.strProblem + "\nTry tolvane --help.\n", true, 2};
    }
    return {CString(), true, 2};
}

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    const CommandLineAnswer answer = AnswerOf(line);
    std::fputs(answer.strText, answer.bError ? err : out);
    return answer.nStatus;
}

} // namespace tolvane
