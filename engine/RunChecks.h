// The checks a run makes before it renames anything, and the words it refuses with: the one home
// of both, so that the run's boxes and the live preview's line say the same thing.
#pragma once

#include "engine/FormFields.h"
#include "platform/text/String.h"

namespace tolvane {

// What the run says when the folder cannot be searched, when nothing qualifies, and when all
// files of a whole drive were asked for.
extern const char* const kFolderNotValidText;
extern const char* const kNoFilesText;
extern const char* const kNoSelectedFilesText;
extern const char* const kDriveAllFilesText;

// Why the run refuses the options of the form as they stand (every name would stay as it is, a
// typed piece holds the folder separator, the prefix would hide every renamed file), in the
// run's own words; empty when it takes them.
CString RefusalOfOptions(const FormFields& form);

// The words for a folder in which no file qualifies, after the scope buttons' value.
const char* NoFilesTextFor(int nFileScope);

// A folder the safety rule treats as a whole drive: a short path, as on the original platform,
// or where a file system is mounted, bind mounts included.
bool IsDrivePath(const CString& strFolder);

// atoi's reading of the start number (blanks, a sign, digits up to the first other character),
// held to the range of an int instead of overflowing.
int StartNumberValue(const CString& strText);

} // namespace tolvane
