# shellcheck shell=bash
# Sourced by the scripts that build a second time from another folder to prove the bytes do not depend on
# where the tree lies. copy_sources FOLDER copies the sources there: in a clone what git lists, where a file
# git still tracks but that is deleted is not part of them; in an unpacked source archive all but the build
# folders.
copy_sources() {
    mkdir -p "$1"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard
    else
        find . -mindepth 1 \( -path './build*' -prune \) -o \( -type f -printf '%P\0' \)
    fi |
        while IFS= read -r -d '' file; do
            if [[ -e "$file" ]]; then printf '%s\0' "$file"; fi
        done |
        tar --null --files-from=- -cf - | tar -xmf - -C "$1"
}
