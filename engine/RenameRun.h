// The rename run, from the form's fields to its end: the options checked, the files counted,
// the confirmation with its plan, the renaming pass with its journal. Everything it asks of the
// person goes through the host; what it leaves for the form comes back as a value.
#pragma once

#include "engine/FormFields.h"
#include "engine/RunOptions.h"
#include "platform/Expected.h"
#include "platform/text/String.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class RunHost;

// The form as a run takes it: the one preparing step of the run, its plan and the live
// preview, so that the three never differ in how they read the form.
struct PreparedRun {
    CString strFolder;  // the folder field, ending in its separator, as the run uses it
    CString strRefusal; // why the run refuses the options themselves, or empty
    int nFileScope = 0; // the scope buttons' value, whose words say there is nothing to rename
    // As the run sets them before it plays its plan: the start number read from its field, the
    // replacement extension dotted where extensions change (the number limit waits for the
    // count).
    RunOptions options;
};

PreparedRun PrepareRun(const FormFields& form);

// What a run leaves for the form: each field the run set, as the form is to show it and the
// next run to start from; a field the run did not come to set is empty here.
struct RunLeftover {
    std::optional<CString> strNewExtDotted; // the replacement extension as the run dotted it
    bool bListedScope = false; // the drive rule switched the scope to the listed extensions
    std::optional<int> nNextNumber;
    std::optional<int> nNumberLimit;
    std::optional<CString> strCurrentName;
    // The pieces as the names carry them (blanks around them dropped), once a file had its name
    // made.
    std::optional<CString> strPrefix;
    std::optional<CString> strSuffix;
    // Whether Undo can take the run back; empty when the run left the journals as they were.
    std::optional<bool> bCanUndo;
};

// The Rename button's run on the form's fields.
RunLeftover RunRename(const FormFields& form, RunHost& host);

// The counting pass: the number of files of the folder the options qualify, or the error that
// kept the folder from being searched. Changes nothing in the folder.
Expected<int> CountQualifyingFiles(const CString& strFolder, const RunOptions& options);

} // namespace tolvane
