// The naming rules: the new name of a file is prefix + current name + number + suffix +
// extension part, each piece as the run's options say. Pure functions of the options, the
// file's name and its number; the dialog's own naming members call them.
#pragma once

#include "engine/RunOptions.h"
#include "platform/text/String.h"

namespace tolvane {

// Splits a file name at its last dot: the extension after it (empty without a dot) and the
// length of the base before it (the whole name without a dot). Lengths are bytes.
void SplitExtension(const CString& strName, CString& strExtension, int& nBaseLength);

// The number as wide as the limit needs (1 digit up to 9, 2 up to 99, ... 6 above 99999), zero
// padded, of which only the last digits stay when it has more.
CString FormatNumber(int nNumber, int nLimit);

// The current name as a new name carries it: case-changed where the options say so and the
// current name is used at all.
CString CurrentNameAsUsed(const RunOptions& options, const CString& strCurrentName);

// Prefix, current name, number and suffix, as the options say.
CString NewBaseName(const RunOptions& options, const CString& strCurrentName, int nNumber);

// What follows the base: strExtension is the file's own extension (a dot goes before it), or,
// where extensions are changed, the dotted replacement; either takes the extension's case
// options.
CString ExtensionPart(const RunOptions& options, const CString& strExtension);

// The replacement extension as the run uses it: without blanks around it, with a dot before it
// unless it is empty or has one.
CString DottedExtension(const CString& strNewExt);

// The name the file named strName is meant to get under number nNumber.
CString NewFileName(const RunOptions& options, const CString& strName, int nNumber);

} // namespace tolvane
