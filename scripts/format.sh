#!/usr/bin/env bash
# Formats the C++ sources with clang-format, or with --check fails on any that it would change. The sources
# are the files git tracks in a clone, and every C++ file outside the build folders in an unpacked source
# archive. Fails with a message where there is nothing to check, since clang-format would then read its
# standard input and pass. The options in .clang-format give the same bytes from clang-format 14, 19 and
# 21; a failed check names the clang-format that ran it.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "format: $*" >&2
    exit 1
}
command -v clang-format >/dev/null || fail "clang-format is missing; scripts/install-deps.sh format installs it"
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    listed=$(git ls-files -- '*.cpp' '*.h') || fail "git cannot list the sources"
else
    listed=$(find . \( -path './build*' -o -path ./.git \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
        -printf '%P\n' | LC_ALL=C sort)
fi
[[ -n "$listed" ]] || fail "no C++ source to format"
mapfile -t files <<<"$listed"
if [[ "${1:-}" == --check ]]; then
    clang-format --dry-run --Werror "${files[@]}" || fail "$(clang-format --version) would change the sources above"
    echo "format: the ${#files[@]} sources are formatted"
else
    clang-format -i "${files[@]}"
fi
