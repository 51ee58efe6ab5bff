#include "engine/RenameWords.h"

#include "platform/files/ErrorText.h"
#include "platform/files/PathSyntax.h"

#include <algorithm>

namespace tolvane {

namespace {

// A zero byte would end the box's text early.
std::string Shown(const std::string& name) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    return shown;
}

std::string Quote(const std::string& name) {
    return "\"" + Shown(name) + "\"";
}

std::string FolderForMessage(const CString& strFolder) {
    std::string folder = strFolder.str();
    if (folder.empty()) {
        return ".";
    }
    // A root keeps its separator: "/", and "C:\" (without it, "C:" is the drive's current folder).
    const auto isRoot = [&] { return folder.size() == 3 && folder[1] == ':'; };
    while (folder.size() > 1 && IsFolderSeparator(folder.back()) && !isRoot()) {
        folder.pop_back();
    }
    return folder;
}

// What was left behind, after the reason.
std::string Aside(const Leftover& left) {
    std::string text = LeftBehindText(left);
    return text.empty() ? text : " " + text;
}

std::string ReasonAndLeft(const RenameOutcome& outcome) {
    return ReasonText(outcome.error) + "." + Aside(outcome.left);
}

std::string BadNameWords(const RenameOutcome&) {
    return "A file name cannot be empty, \".\" or \"..\", nor hold \"/\" or a zero byte.";
}

std::string CaseChangeWords(const RenameOutcome& outcome) {
    if (!outcome.bStranded) {
        return ReasonAndLeft(outcome);
    }
    return ReasonText(outcome.error) +
           ". The file could not be given its name back and is now named " + Quote(outcome.name) +
           "." + Aside(outcome.left);
}

std::string NoRoomForTemporaryWords(const RenameOutcome& outcome) {
    return ReasonText(outcome.error) +
           ". The new name differs from the old one only in case, and the file system ignores "
           "case; the name is too long for the step in between, " +
           Quote(outcome.tried) + ".";
}

std::string NumberedWords(const RenameOutcome& outcome) {
    if (!outcome.left) {
        if (outcome.error == std::errc::filename_too_long && outcome.tried.empty()) {
            return "The name is taken, and the extension leaves no room for a numbered name.";
        }
        if (outcome.error == std::errc::file_exists) {
            return "The name is taken, and so is every numbered name up to \"" + outcome.tried +
                   "\".";
        }
    }
    return "The name is taken, and \"" + outcome.tried +
           "\" cannot be used: " + ReasonAndLeft(outcome);
}

struct WayWords {
    RenameWay way;
    std::string (*words)(const RenameOutcome&);
};

const WayWords kWords[] = {
    {RenameWay::BadName, BadNameWords},
    {RenameWay::FolderUnusable, ReasonAndLeft},
    {RenameWay::SameName, ReasonAndLeft},
    {RenameWay::Direct, ReasonAndLeft},
    {RenameWay::CaseOnly, CaseChangeWords},
    {RenameWay::NoRoomForTemporary, NoRoomForTemporaryWords},
    {RenameWay::Numbered, NumberedWords},
};

// Why the rename failed, as the box's last line.
std::string FailureWords(const RenameOutcome& outcome) {
    for (const WayWords& entry : kWords) {
        if (entry.way == outcome.way) {
            return entry.words(outcome);
        }
    }
    return ReasonAndLeft(outcome);
}

} // namespace

std::string LeftBehindText(const Leftover& left) {
    switch (left.what) {
    case LeftBehind::Nothing:
        break;
    case LeftBehind::TwoNames:
        return "The file could not be taken off either name and is now under two names, " +
               Quote(left.name) + " and " + Quote(left.secondName) + ".";
    case LeftBehind::Reservation:
        return "The file " + Quote(left.name) +
               " that held the new name for the rename could not be removed again.";
    }
    return {};
}

CString RenameFailureText(const CString& strFolder, const CString& strFrom, const CString& strTo,
                          const RenameOutcome& outcome) {
    const std::string text = "Cannot rename \"" + Shown(strFrom.str()) + "\" to \"" +
                             Shown(strTo.str()) + "\" in " + FolderForMessage(strFolder) + ":\n" +
                             FailureWords(outcome);
    return CString(text);
}

} // namespace tolvane
