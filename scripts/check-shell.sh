#!/usr/bin/env bash
# Runs shellcheck over every shell script in the repository (tracked, or new and not ignored):
# files ending in .sh and files whose first line starts sh or bash. Sourced files are followed
# (-x). Fails on any finding, notes included. Installs shellcheck if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/apt-install.sh shellcheck

scripts=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue # deleted in the work tree
    first=$(head -n 1 "$file" | tr -d '\0')
    shebang='^#! *(/usr)?/bin/(env +)?(ba|da)?sh([[:space:]]|$)'
    if [[ $file == *.sh ]] || [[ $first =~ $shebang ]]; then
        scripts+=("$file")
    fi
done < <(git ls-files -z --cached --others --exclude-standard)

if [ ${#scripts[@]} -eq 0 ]; then
    echo "check-shell: no shell scripts found" >&2
    exit 1
fi
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck -x "${scripts[@]}"
