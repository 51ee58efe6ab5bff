#!/usr/bin/env bash
# Checks every include of the program's sources against one table of what each folder may use.
#
#   scripts/test-layers.sh [ROOT]    ROOT: the tree to check, by default the one this script is in
#
# The table is the one description of the layers: the folders' CMakeLists.txt link exactly the
# layers it allows, and the README's layout table says the same in words.
set -euo pipefail
export LC_ALL=C
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"

# What each folder's sources may include, beside standard C++ (always) and the folder's own
# headers (always).
#   program  the program's folders, or single headers, it may include, comma-separated;
#            platform/* is every layer of platform/, * the whole program, - nothing
#   qt       - no Qt; core: QtCore; gui: QtCore, QtGui and QtSvg, no widgets; widgets: any of
#            Qt; and single headers by name
#   system   - no system header; posix: the system's C headers (POSIX, Linux, the C libraries
#            the program links); win32: the headers of the Win32 API (windows.h and the headers
#            it stands for), which no other kind allows; or single headers by name
# A single header is named by its path from the tree's root, as an include names it. CString's
# bridge to Qt's text (platform/text/qt) is a layer of its own on QtCore. The root of platform/
# holds the fixed seams; its sources use QtCore and libcanberra, and none of the layers that
# fill its seams (window/ registers the box on the screen and the toolkit's beep, the sound's
# fallback; shell/ the help viewer); on Windows the same seams stand on the system alone
# (platform/win32), in place of QtCore and libcanberra. res/ fills the window framework's
# description of its resources and sees no more of the framework than that. The marks a rename leaves in a
# folder (platform/files) carry the run's token, whose one home is the journal's Token.h. The
# Win32 file layer (platform/files/windows) gives the portable headers of platform/files their
# Windows side (a header that is not portable fails the Windows build by itself), and sees of the
# C runtime only what makes a descriptor of a Win32 handle (io.h, fcntl.h): every interface of
# the file layer hands out descriptors (UniqueFd.h). The window framework on Win32
# (platform/window/win32) sees of the Qt one only its description of a template and its message
# maps, which standard C++ alone makes, and converts its texts to UTF-16 as the Win32 file layer
# does; of the seams it sees the box's, to register its box, and the help's. On Windows the
# portable code's types are the system's (platform/Types.h includes platform/win32/SystemTypes.h
# there), and the dialog code finds the framework's Win32 classes through the forwarding headers
# of platform/window/win32/portable. res/win32 loads the program's resources through the system,
# ui/win32 is the Windows side of what the form has beside its controls. The help file's index,
# its pages as text and where the viewer opens (platform/shell/help) stand on standard C++ alone,
# so that both builds' viewers read them alike; the viewer's window on Win32 (platform/shell/win32)
# stands on them, the seams it answers and fills, and the Win32 window framework.
table='
# folder          program                                                 qt                 system
platform/text     -                                                       -                  -
platform/text/qt  platform/text                                           core               -
platform          platform/text,platform/win32/SystemTypes.h              core               canberra.h
platform/win32    platform/text,platform                                  -                  win32
platform/files    platform/text,platform/Types.h,platform/Expected.h,platform/files/journal/Token.h  core  posix
platform/files/journal  platform/text,platform/Types.h,platform/Expected.h,platform/files  core  posix
platform/files/journal/Format.cpp  platform/files/journal/Format.h,platform/files/journal/Crc32.h,platform/files/FileIdentity.h,platform/files/PathSyntax.h  -  -
platform/files/windows  platform/text,platform/Expected.h,platform/files,platform/files/journal  -  win32,io.h,fcntl.h
platform/window   platform/text,platform                                  widgets            -
platform/window/win32  platform/text,platform/Types.h,platform/Expected.h,platform/MessageBox.h,platform/WinHelp.h,platform/window/DialogTemplate.h,platform/window/MessageMap.h,platform/window/RunInputGuard.h,platform/window/Accessibility.h,platform/files/windows/WideNames.h  -  win32
platform/window/win32/portable/platform/window  platform/Types.h,platform/window/win32  -  -
platform/shell    platform/*                                              widgets            posix
platform/shell/help  platform/text                                        -                  -
platform/shell/win32  platform/text,platform/Types.h,platform/Expected.h,platform/MessageBox.h,platform/WinHelp.h,platform/shell/Help.h,platform/shell/help,platform/window/win32,platform/files/windows/WideNames.h  -  win32
res               platform/text,platform/Types.h,platform/window/Resources.h,platform/window/DialogTemplate.h  gui  -
res/win32         platform/text,platform/Types.h,platform/Expected.h,platform/window/Resources.h,platform/window/DialogTemplate.h,platform/window/win32,platform/files/windows/WideNames.h,res  -  win32
engine            platform/text,platform/files,platform/files/journal,platform/Types.h,platform/Expected.h,platform/MessageBox.h,res/resource.h  core  -
settings          platform/*                                              core               -
browse            platform/*                                              core               -
ui                platform/*,engine,settings,browse,res                   widgets            -
ui/win32          platform/*,engine,settings,res,ui                       -                  win32
main.cpp          *                                                       widgets            -
'

# Includes the table does not allow, tolerated for a while when work that removes them is under
# way: one "file include" a line. None today.
tolerated='
'

declare -A program_of qt_of system_of
folders=()
while read -r folder program qt system; do
    [ -z "$folder" ] || [ "${folder:0:1}" = "#" ] && continue
    folders+=("$folder")
    program_of[$folder]=$program
    qt_of[$folder]=$qt
    system_of[$folder]=$system
done <<<"$table"

declare -A is_tolerated tolerated_seen
while read -r file include; do
    [ -n "$file" ] && is_tolerated["$file $include"]=1
done <<<"$tolerated"

# The folders an include can belong to, longest first, so that platform/text/String.h is
# platform/text's and platform/Types.h the root's.
mapfile -t layers < <(printf '%s\n' "${folders[@]}" | grep -v '\.cpp$' | awk '{ print length, $0 }' |
    sort -rn | cut -d' ' -f2-)

# layer_of INCLUDE: sets layer to the folder of the table the header belongs to, or to nothing.
layer_of() {
    for layer in "${layers[@]}"; do
        [ "${1#"$layer"/}" != "$1" ] && return
    done
    layer=""
}

qt_headers="${TOLVANE_QT_HEADERS:-$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null ||
    qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)}"
if [ ! -d "$qt_headers/QtCore" ]; then
    echo "layers: cannot find Qt's headers (qtpaths6 or qmake6; or set TOLVANE_QT_HEADERS)"
    exit 2
fi

# qt_module HEADER: sets module to the Qt module of the header (QtCore, QtWidgets...), or to
# nothing for a header Qt does not have.
declare -A module_cache
qt_module() {
    local candidate
    if [ "${1#*/}" != "$1" ]; then
        module=${1%%/*}
        return
    fi
    if [ -z "${module_cache[$1]+set}" ]; then
        module_cache[$1]=""
        for candidate in QtCore QtGui QtSvg QtWidgets "$qt_headers"/Qt*; do
            candidate=${candidate##*/}
            if [ -e "$qt_headers/$candidate/$1" ]; then
                module_cache[$1]=$candidate
                break
            fi
        done
    fi
    module=${module_cache[$1]}
}

# The headers of the Win32 API, as mingw-w64 and the Windows SDK name them.
win32_headers="windows.h,winbase.h,winnt.h,windef.h,winerror.h,winreg.h,winuser.h,fileapi.h"
win32_headers+=",handleapi.h,processthreadsapi.h,synchapi.h,sysinfoapi.h,winioctl.h,shlobj.h"
win32_headers+=",shellapi.h,shlwapi.h,commctrl.h,mmsystem.h,knownfolders.h,objbase.h,bcrypt.h"
win32_headers+=",richedit.h,windowsx.h"

# in_list ITEM LIST: whether the comma-separated LIST names ITEM.
in_list() {
    [[ ",$2," == *",$1,"* ]]
}

# may_use FOLDER LIST FOLDER-OF-HEADER HEADER: whether the program column LIST lets FOLDER
# include HEADER.
may_use() {
    [ "$3" = "$1" ] || in_list "$4" "$2" || in_list "$3" "$2" || in_list '*' "$2" ||
        { [ "${3%%/*}" = platform ] && in_list 'platform/*' "$2"; }
}

# check FOLDER DELIMITED-INCLUDE: sets what to nothing when FOLDER may include it, else to
# what the table keeps from it.
check() {
    local folder=$1 include=$2 name=${2:1:${#2}-2} qt=${qt_of[$1]}
    what=""
    if [ "${include:0:1}" = '"' ]; then
        layer_of "$name"
        if [ -z "$layer" ]; then
            what="a header of no folder of the program"
        elif ! may_use "$folder" "${program_of[$folder]}" "$layer" "$name"; then
            what="$layer/"
        fi
    elif [[ "$name" =~ ^Q[A-Za-z] ]]; then
        qt_module "$name"
        if [ -z "$module" ]; then
            what="a header Qt does not have"
        elif in_list "$name" "$qt" || in_list widgets "$qt"; then
            what=""
        elif [ "$module" = QtCore ] && { in_list core "$qt" || in_list gui "$qt"; }; then
            what=""
        elif [[ "$module" =~ ^Qt(Gui|Svg)$ ]] && in_list gui "$qt"; then
            what=""
        else
            what="Qt's $module"
        fi
    elif [[ "$name" == *.h ]] && in_list "${name,,}" "$win32_headers"; then
        if ! in_list win32 "${system_of[$folder]}" && ! in_list "$name" "${system_of[$folder]}"; then
            what="Win32 headers"
        fi
    elif [[ "$name" == *.h ]]; then
        if ! in_list posix "${system_of[$folder]}" && ! in_list "$name" "${system_of[$folder]}"; then
            what="system headers"
        fi
    fi
}

# The sources of a folder of the table: its own files, not those of the folders in it.
sources_of() {
    if [[ "$1" == *.cpp ]]; then
        [ -f "$root/$1" ] && echo "$1"
    else
        (cd "$root" &&
            find "$1" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort)
    fi
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"])'
failed=0
checked=0
tolerated_count=0
for folder in "${folders[@]}"; do
    mapfile -t files < <(sources_of "$folder")
    [ "${#files[@]}" -gt 0 ] || continue
    checked=$((checked + ${#files[@]}))
    while IFS=: read -r file line text; do
        [[ "$text" =~ $include_line ]] || continue
        include=${BASH_REMATCH[1]}
        check "$folder" "$include"
        [ -n "$what" ] || continue
        if [ -n "${is_tolerated["$file $include"]+set}" ]; then
            tolerated_seen["$file $include"]=1
            tolerated_count=$((tolerated_count + 1))
            continue
        fi
        echo "$file:$line: #include $include: $folder may not include $what"
        failed=1
    done < <(cd "$root" && grep -HnE '^[[:space:]]*#[[:space:]]*include' "${files[@]}" || true)
done

# A source in a folder the table does not know would go unchecked.
while read -r file; do
    folder=$file
    [[ "$file" == */* ]] && folder=${file%/*}
    if [ -z "${program_of[$folder]+set}" ]; then
        echo "$file: its folder is not in the table of scripts/test-layers.sh"
        failed=1
    fi
done < <(cd "$root" && {
    find platform engine settings ui browse res -type f \
        \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) 2>/dev/null
    find . -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%f\n'
} | sort)

for entry in "${!is_tolerated[@]}"; do
    if [ -z "${tolerated_seen[$entry]+set}" ]; then
        echo "layers: tolerated but no longer there (take it off the list): $entry"
    fi
done

if [ "$failed" -ne 0 ]; then
    echo "layers: includes above break the table of scripts/test-layers.sh"
    exit 1
fi
echo "layers: $checked sources include only what their folder may use" \
    "($tolerated_count tolerated for now)"
