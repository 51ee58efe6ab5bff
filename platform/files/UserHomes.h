// The user's own folders for what the program keeps: its settings and its state (the journal of
// the last run). Read from the environment at every call, never remembered, so that a test, or
// a user who points the variables elsewhere, is followed at once. As the base directory rules
// say, a variable that is unset, empty or not an absolute path counts as not given. On Windows
// the homes are %APPDATA% and %LOCALAPPDATA%, by the same rule, with the shell's known folders
// for a variable not given.
#pragma once

#include <string>

namespace tolvane {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string ConfigHome();

// $XDG_STATE_HOME, else $HOME/.local/state.
std::string StateHome();

// The program's own folder in the state home, where the journals of its runs and their lock
// live: StateHome()/tolvane; %LOCALAPPDATA%\Tolvane on Windows.
std::string ProgramStateFolder();

} // namespace tolvane
