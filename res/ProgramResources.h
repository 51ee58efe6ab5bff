// The program's resources handed to the window framework: every process that opens one of the
// program's dialogs (the program's start-up, the test suites, the benchmark, the drivers) calls
// this once before its first window.
#pragma once

namespace tolvane {

// The framework builds from the program's templates, icons and accessible names from now on,
// and the help viewer finds the help topics built into the program.
void UseProgramResources();

} // namespace tolvane
