// The program's version values: the version line of the About box, the maker's notice and the
// values a version resource of the program carries.
#pragma once

#define TOLVANE_PRODUCT_NAME "Tolvane"
#define TOLVANE_VERSION_TEXT "1.5"
#define TOLVANE_COMPANY_NAME "Corvell Software"
#define TOLVANE_WEB_ADDRESS "www.corvell.example"
#define TOLVANE_COPYRIGHT_YEARS "1997-2026"
#define TOLVANE_LEGAL_COPYRIGHT "Copyright (C) " TOLVANE_COPYRIGHT_YEARS " " TOLVANE_COMPANY_NAME
// The About box shows the notice over three lines of its box.
#define TOLVANE_COPYRIGHT_LINES                                                                    \
    "Copyright (C) " TOLVANE_COPYRIGHT_YEARS "\n" TOLVANE_COMPANY_NAME "\n" TOLVANE_WEB_ADDRESS
#define TOLVANE_DISTRIBUTION_TERMS                                                                 \
    "This program is free. You may pass it on to others, but only unchanged."

// The string values and the fixed numbers, as the version resource of the Windows build
// (res/tolvane.rc, which sees only the macros) and the table below both give them.
#define TOLVANE_COMMENTS "freeware"
#define TOLVANE_COMPANY_TEXT TOLVANE_COMPANY_NAME " (" TOLVANE_WEB_ADDRESS ")"
#define TOLVANE_FILE_DESCRIPTION TOLVANE_PRODUCT_NAME " file renamer"
#define TOLVANE_INTERNAL_NAME "tolvane"
#define TOLVANE_ORIGINAL_FILENAME "tolvane"
#define TOLVANE_FILE_VERSION_NUMBERS 1, 0, 0, 0
#define TOLVANE_PRODUCT_VERSION_NUMBERS 1, 0, 0, 1

#ifndef RC_INVOKED
struct VersionNumber {
    unsigned short major;
    unsigned short minor;
    unsigned short patch;
    unsigned short build;
};

// The fixed numbers, which differ from the version the user is shown.
constexpr VersionNumber kFileVersion{TOLVANE_FILE_VERSION_NUMBERS};
constexpr VersionNumber kProductVersion{TOLVANE_PRODUCT_VERSION_NUMBERS};

// The string values, the same in the language-neutral table (000004b0) and the US English one
// (040904b0), except that only the neutral table has the comment.
struct VersionString {
    const char* name;
    const char* value;
    bool neutralOnly;
};

constexpr VersionString kVersionStrings[] = {
    {"Comments", TOLVANE_COMMENTS, true},
    {"CompanyName", TOLVANE_COMPANY_TEXT, false},
    {"FileDescription", TOLVANE_FILE_DESCRIPTION, false},
    {"FileVersion", TOLVANE_VERSION_TEXT, false},
    {"InternalName", TOLVANE_INTERNAL_NAME, false},
    {"LegalCopyright", TOLVANE_LEGAL_COPYRIGHT, false},
    {"OriginalFilename", TOLVANE_ORIGINAL_FILENAME, false},
    {"ProductName", TOLVANE_PRODUCT_NAME, false},
    {"ProductVersion", TOLVANE_VERSION_TEXT, false},
    {"BuildDate", __DATE__, false},
};
#endif
