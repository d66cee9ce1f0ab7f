#!/usr/bin/env bash
# Formats the C++ sources that git tracks with clang-format, or with --check fails on any that it would
# change. Fails with a message where there is nothing to check: without git, or with no source found,
# clang-format would read its standard input and pass. The options in .clang-format give the same bytes from
# clang-format 14, 19 and 21; a failed check names the clang-format that ran it.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "format: $*" >&2
    exit 1
}
installs="scripts/install-deps.sh release installs it"
command -v git >/dev/null || fail "git is missing, and the sources to format are the files git tracks; $installs"
command -v clang-format >/dev/null || fail "clang-format is missing; $installs"
listed=$(git ls-files -- '*.cpp' '*.h') || fail "git cannot list the sources; format a clone of the repository"
[[ -n "$listed" ]] || fail "git lists no C++ source to format"
mapfile -t files <<<"$listed"
if [[ "${1:-}" == --check ]]; then
    clang-format --dry-run --Werror "${files[@]}" || fail "$(clang-format --version) would change the sources above"
    echo "format: the ${#files[@]} sources are formatted"
else
    clang-format -i "${files[@]}"
fi
