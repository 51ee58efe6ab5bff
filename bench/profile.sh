#!/usr/bin/env bash
# Where the dialog's rename run spends its time: records tolvane_bench's dialog runs with perf
# (DWARF call graphs, so that libc and the kernel keep their callers) and sums the samples of
# OnRename by phase. Run by hand, like the benchmark itself.
#
#   bench/profile.sh BUILD_DIR [FOLDER] [N] [RUNS] [HZ]
#
# FOLDER is where the test folders go (default: the system temp folder), N the number of files
# (default 100000), RUNS the number of dialog runs recorded (default 3), HZ the samples per
# second (default 1999; a run of a million files gives some 2 GB of samples at that rate).
set -euo pipefail

build=${1:?usage: bench/profile.sh BUILD_DIR [FOLDER] [N] [RUNS] [HZ]}
folder=${2:-${TMPDIR:-/tmp}}
count=${3:-100000}
runs=${4:-3}
freq=${5:-1999}
bench="$build/bench/tolvane_bench"
[ -x "$bench" ] || { echo "no $bench: build the target tolvane_bench first" >&2; exit 1; }
command -v perf >/dev/null || { echo "perf is missing (Debian: linux-perf)" >&2; exit 1; }

data=$(mktemp "${TMPDIR:-/tmp}/tolvane-profile-XXXXXX")
trap 'rm -f "$data"' EXIT

perf record -q --call-graph dwarf,16384 -F "$freq" -o "$data" -- \
    "$bench" --dir "$folder" --kinds photos --n "$count" --runs "$runs" --only dialog >&2

# One sample is a block of frames, innermost first, ended by an empty line. A sample counts
# once for every phase whose function is anywhere on its stack.
perf script -i "$data" --no-inline -F ip,sym 2>/dev/null | awk -v freq="$freq" -v runs="$runs" -v count="$count" '
function flush() {
    if (!inRun) { reset(); return }
    total++
    if (counting) {
        n["count"]++
        if (open) n["count.list"]++
        if (sorting) n["count.sort"]++
    }
    # A build whose renaming pass still lies inside OnRename shows the pass by what it calls.
    renaming = !counting && (renaming || open || shell || progress || listed || names)
    if (renaming) {
        n["rename"]++
        if (open) n["rename.list"]++
        if (sorting) n["rename.sort"]++
        if (shell) n["rename.shell"]++
        if (shell && kernel) n["rename.kernel"]++
        if (progress) n["rename.progress"]++
        if (listed) n["rename.listed"]++
        if (names) n["rename.names"]++
    }
    if (!counting && !renaming) n["other"]++
    reset()
}
function reset() {
    inRun = counting = renaming = open = sorting = shell = kernel = 0
    progress = listed = names = 0
}
function line(label, key,   ms, pct) {
    ms = n[key] * 1000 / freq / runs
    pct = total ? 100 * n[key] / total : 0
    printf "%-52s %8.1f ms %6.1f%%\n", label, ms, pct
}
/^[ \t]*$/ { flush(); next }
{
    if ($0 ~ /CRenameDlg::OnRename/) inRun = 1
    if ($0 ~ /tolvane::CountQualifyingFiles/) counting = 1
    if ($0 ~ /Run::RenameFiles/) renaming = 1
    if ($0 ~ /FolderListing::(Open|ForEachEntry)/) open = 1
    if ($0 ~ /SortNaturally|SortItem/) sorting = 1
    if ($0 ~ /RenameFileAsking/) shell = 1
    if ($0 ~ /do_renameat2/) kernel = 1
    if ($0 ~ /CProgressCtrl::/) progress = 1
    if ($0 ~ /tolvane::(RoleOfEntry|IsInScope|IsListedExtension)/) listed = 1
    if ($0 ~ /tolvane::(NewFileName|NewBaseName|ExtensionPart|FormatNumber)/) names = 1
}
END {
    flush()
    printf "profile of OnRename, N=%s, mean of %d runs (%d samples at %d Hz)\n", count, runs, total, freq
    n["all"] = total
    line("OnRename, click to end", "all")
    line("  counting pass (CountQualifyingFiles)", "count")
    line("    reading and testing the entries (ForEachEntry)", "count.list")
    line("      sorting it (SortNaturally)", "count.sort")
    line("  renaming pass (the run's RenameFiles)", "rename")
    line("    its listing (FolderListing::Open)", "rename.list")
    line("      sorting it (SortNaturally)", "rename.sort")
    line("    renames (RenameFileAsking)", "rename.shell")
    line("      of which the kernel (do_renameat2)", "rename.kernel")
    line("    progress bar (CProgressCtrl)", "rename.progress")
    line("    entry test (RoleOfEntry, IsInScope)", "rename.listed")
    line("    new names (NewFileName)", "rename.names")
    line("  the rest of OnRename", "other")
}'
