#!/usr/bin/env bash
# The layer check (scripts/test-layers.sh) on copies of the tree's sources: the untouched copy
# passes, each include the table forbids, planted in one file, fails the check with that file and
# that include named, and each include the table allows passes.
#
#   tests/scripts/LayersTest.sh [ROOT]
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
check="$root/scripts/test-layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# file | include planted at its end | what the check must say (empty: it must pass)
cases=(
    'platform/text/String.cpp|"engine/RenameDlg.h"|platform/text may not include engine/'
    'platform/text/NaturalOrder.cpp|<QString>|platform/text may not include Qt'"'"'s QtCore'
    'platform/text/String.h|<unistd.h>|platform/text may not include system headers'
    'platform/text/qt/QtText.cpp|<QWidget>|platform/text/qt may not include Qt'"'"'s QtWidgets'
    'platform/text/qt/QtText.cpp|"platform/MessageBox.h"|platform/text/qt may not include platform/'
    'platform/text/qt/QtText.cpp|<unistd.h>|platform/text/qt may not include system headers'
    'platform/text/qt/QtText.cpp|<QStringList>|'
    'platform/MessageBox.cpp|"platform/window/WinApp.h"|platform may not include platform/window/'
    'platform/WinHelp.cpp|"platform/shell/Help.h"|platform may not include platform/shell/'
    'platform/Sound.cpp|<QMessageBox>|platform may not include Qt'"'"'s QtWidgets'
    'platform/Sound.cpp|<QApplication>|platform may not include Qt'"'"'s QtWidgets'
    'platform/Sound.cpp|<QCoreApplication>|'
    'platform/files/FolderListing.cpp|"ui/PlanDialog.h"|platform/files may not include ui/'
    'platform/files/Journal.cpp|<QWidget>|platform/files may not include Qt'"'"'s QtWidgets'
    'platform/files/Journal.cpp|"platform/window/Wnd.h"|platform/files may not include platform/window/'
    'platform/files/Journal.cpp|<sys/stat.h>|'
    'platform/files/Journal.cpp|<QFile>|'
    'platform/files/Journal.cpp|<windows.h>|platform/files may not include Win32 headers'
    'platform/files/windows/WideNames.cpp|<unistd.h>|platform/files/windows may not include system headers'
    'platform/files/windows/WideNames.cpp|<QString>|platform/files/windows may not include Qt'"'"'s QtCore'
    'platform/files/windows/WideNames.cpp|"platform/files/FolderListing.h"|'
    'platform/files/windows/WideNames.cpp|"engine/RenameRun.h"|platform/files/windows may not include engine/'
    'platform/files/windows/WideNames.cpp|"platform/window/Wnd.h"|platform/files/windows may not include platform/window/'
    'platform/files/windows/WideNames.cpp|<winreg.h>|'
    'platform/files/windows/WideNames.cpp|"platform/Expected.h"|'
    'platform/window/Dialog.cpp|"res/DialogTemplates.h"|platform/window may not include res/'
    'platform/window/Wnd.cpp|"platform/shell/Help.h"|platform/window may not include platform/shell/'
    'platform/window/Edit.cpp|<unistd.h>|platform/window may not include system headers'
    'platform/window/Dialog.cpp|<windows.h>|platform/window may not include Win32 headers'
    'platform/window/win32/MemoryTemplate.cpp|<QWidget>|platform/window/win32 may not include Qt'"'"'s QtWidgets'
    'platform/window/win32/MemoryTemplate.cpp|"platform/window/Wnd.h"|platform/window/win32 may not include platform/window/'
    'platform/window/win32/MemoryTemplate.cpp|"res/DialogTemplates.h"|platform/window/win32 may not include res/'
    'platform/window/win32/MemoryTemplate.cpp|"platform/files/windows/FolderEntries.h"|platform/window/win32 may not include platform/files/windows/'
    'platform/window/win32/MemoryTemplate.cpp|<unistd.h>|platform/window/win32 may not include system headers'
    'platform/window/win32/ControlClasses.cpp|<commctrl.h>|'
    'platform/window/win32/ControlClasses.cpp|"platform/window/DialogTemplate.h"|'
    'platform/shell/Help.cpp|"engine/RenameDlg.h"|platform/shell may not include engine/'
    'platform/shell/Help.cpp|"platform/files/FolderReader.h"|'
    'platform/shell/help/HelpPage.cpp|<QString>|platform/shell/help may not include Qt'"'"'s QtCore'
    'platform/shell/help/HelpIndex.cpp|<windows.h>|platform/shell/help may not include Win32 headers'
    'platform/shell/help/HelpIndex.cpp|<unistd.h>|platform/shell/help may not include system headers'
    'platform/shell/help/HelpPage.cpp|"platform/window/Wnd.h"|platform/shell/help may not include platform/window/'
    'platform/shell/help/HelpIndex.cpp|"platform/text/String.h"|'
    'platform/shell/win32/HelpWindow.cpp|<QWidget>|platform/shell/win32 may not include Qt'"'"'s QtWidgets'
    'platform/shell/win32/HelpWindow.cpp|"platform/shell/HelpPlacement.h"|platform/shell/win32 may not include platform/shell/'
    'platform/shell/win32/HelpWindow.cpp|"res/resource.h"|platform/shell/win32 may not include res/'
    'platform/shell/win32/HelpWindow.cpp|<richedit.h>|'
    'platform/shell/win32/Help.cpp|"platform/shell/help/HelpPage.h"|'
    'res/Resources.cpp|"platform/window/Wnd.h"|res may not include platform/window/'
    'res/Resources.cpp|"engine/RenameDlg.h"|res may not include engine/'
    'res/Pictures.cpp|<QWidget>|res may not include Qt'"'"'s QtWidgets'
    'res/Resources.cpp|"platform/Types.h"|'
    'res/DialogTemplates.cpp|"platform/window/DialogTemplate.h"|'
    'engine/RenameRun.cpp|<unistd.h>|engine may not include system headers'
    'engine/RenameRun.cpp|<sys/stat.h>|engine may not include system headers'
    'engine/UndoRun.cpp|<dirent.h>|engine may not include system headers'
    'engine/RenameRun.cpp|"ui/AboutDlg.h"|engine may not include ui/'
    'engine/RenameRun.cpp|"browse/FolderBrowser.h"|engine may not include browse/'
    'engine/RenameRun.cpp|"settings/Settings.h"|engine may not include settings/'
    'engine/RenameRun.cpp|<QWidget>|engine may not include Qt'"'"'s QtWidgets'
    'engine/RenameRun.cpp|"tests/support/Boxes.h"|engine may not include a header of no folder'
    'engine/RenameRun.cpp|"platform/shell/Help.h"|engine may not include platform/shell/'
    'engine/RenameRun.cpp|"platform/window/WaitCursor.h"|engine may not include platform/window/'
    'engine/RenameRun.cpp|"platform/files/FolderListing.h"|'
    'engine/RenameRun.cpp|"res/resource.h"|'
    'settings/Settings.cpp|"ui/RenameApp.h"|settings may not include ui/'
    'settings/Settings.cpp|"browse/FolderBrowser.h"|settings may not include browse/'
    'browse/FolderBrowser.cpp|"ui/AboutDlg.h"|browse may not include ui/'
    'browse/BrowseFolder.cpp|"settings/Settings.h"|browse may not include settings/'
    'browse/BrowseFolder.cpp|"engine/RunOptions.h"|browse may not include engine/'
    'settings/Settings.cpp|"engine/RunOptions.h"|settings may not include engine/'
    'engine/RenameRun.cpp|"ui/RenameDlg.h"|engine may not include ui/'
    'ui/MainDialog.cpp|<fcntl.h>|ui may not include system headers'
    'ui/MainDialog.cpp|"platform/files/Journal.h"|'
    'main.cpp|<unistd.h>|main.cpp may not include system headers'
)

copy_tree() {
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree"
    (cd "$root" && cp -r platform engine settings ui browse res main.cpp "$scratch/tree/")
}

failures=0
fail() {
    echo "FAILED: $1"
    sed 's/^/    /' "$scratch/out"
    failures=$((failures + 1))
}

copy_tree
if ! bash "$check" "$scratch/tree" >"$scratch/out" 2>&1; then
    fail "the untouched copy does not pass"
fi

for entry in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$entry"
    copy_tree
    printf '#include %s\n' "$include" >>"$scratch/tree/$file"
    if bash "$check" "$scratch/tree" >"$scratch/out" 2>&1; then
        [ -z "$expected" ] || fail "#include $include in $file passes"
    elif [ -z "$expected" ]; then
        fail "#include $include in $file, which the table allows, fails"
    elif ! grep -qF -- "$file:" "$scratch/out" || ! grep -qF -- "#include $include: $expected" "$scratch/out"; then
        fail "#include $include in $file fails, but not with \"$expected\""
    fi
done

# A source in a folder the table does not know is not left unchecked.
copy_tree
mkdir "$scratch/tree/platform/extra"
printf '#include "ui/RenameApp.h"\n' >"$scratch/tree/platform/extra/Extra.cpp"
if bash "$check" "$scratch/tree" >"$scratch/out" 2>&1 ||
    ! grep -qF "platform/extra/Extra.cpp: its folder is not in the table" "$scratch/out"; then
    fail "a source in a folder of no row passes"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures of $((${#cases[@]} + 2)) cases failed"
    exit 1
fi
echo "layer check: $((${#cases[@]} + 2)) cases as the table says"
