#!/usr/bin/env bash
# Installs, besides what the build needs, the command-line renamers that the benchmark compares
# the dialog with (Debian's "rename", the Perl file-rename, and "mmv") and the profilers that
# bench/profile.sh uses. Only the benchmark uses them, so the main setup leaves them out. Does
# nothing when everything is there already.
set -euo pipefail
exec "$(dirname "$0")/setup.sh" rename mmv linux-perf valgrind
