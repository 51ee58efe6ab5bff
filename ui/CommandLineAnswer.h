// Where the program's answer to a line it does not run with (--help, --version, a refused line)
// reaches the person who typed it. On Linux that is the standard output or error. A Windows
// program with windows has no console of its own: a command prompt hands it none, so there the
// answer goes to the stream the caller gave (a file, a pipe), else to the console of the
// program that started it (AttachConsole), else, started from Explorer or a shortcut, into a box.
#pragma once

#include "ui/CommandLine.h"

namespace tolvane {

// Gives the answer to the line (AnswerOf) where its reader sees it; the exit status.
int GiveCommandLineAnswer(const CommandLine& line);

} // namespace tolvane
