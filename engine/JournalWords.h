// The words the user is told when the journal of the last run cannot be kept or used: the
// journal's calls fail with codes (platform/files/JournalStore.h), put into sentences here.
#pragma once

#include "platform/files/JournalStore.h"

#include <string>

namespace tolvane {

// What is wrong with the journal or its folder: "it belongs to another user", "FOLDER may be
// changed by other users", "FOLDER: Permission denied".
std::string JournalWhy(const journal::Fault& fault);

// Why the writer of a run's journal gave up, to follow "Undo will not be available for this
// rename: ".
std::string WriterWhy(const journal::Writer& writer);

} // namespace tolvane
