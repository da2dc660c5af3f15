#!/usr/bin/env bash
# docs/architecture.md and the README against the tree: every path the map names (in
# backticks or as a link) exists, so do the README's links, and the README's folder
# table lists exactly the project's top-level folders.
# Paths beside the project (../shared/...) are checked where that folder is present.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# The targets of a page's relative links.
links_in() {
  grep -o '\]([^)]*)' "$1" | sed 's/^](//; s/)$//; s/#.*//' | grep -v -E '^[a-z]+:|^$' || true
}
# Backticked spans that look like paths (a slash, or a file name with an extension).
backticked_paths_in() {
  grep -o '`[^`]*`' "$1" | tr -d '`' | grep -E '^[A-Za-z0-9_.-]*(/[A-Za-z0-9_.-]*)+$|^[A-Za-z0-9_-]+\.[a-z0-9]+$' || true
}

checked=0
for doc in docs/architecture.md README.md; do
  [ -f "$doc" ] || { fail "$doc is missing"; continue; }
  base=$(dirname "$doc")
  while read -r path; do
    [ -n "$path" ] || continue
    # Links are relative to the page; backticked paths to the project's root.
    target=$path
    if [ ! -e "$target" ] && [ -e "$base/$path" ]; then target=$base/$path; fi
    case $target in
      ../*) [ -d "$root/../$(echo "${target#../}" | cut -d/ -f1)" ] || continue ;;
    esac
    checked=$((checked + 1))
    [ -e "$target" ] || fail "$doc names $path, which does not exist"
  done < <({ links_in "$doc"; [ "$doc" = README.md ] || backticked_paths_in "$doc"; } | sort -u)
done

# The folder table: rows "| name/ | ... |" under "## Folders".
table=$(sed -n '/^## Folders/,/^## /p' README.md | sed -n 's/^| *\([A-Za-z0-9_.-]*\)\/ *|.*/\1/p' | sort)
# Hidden folders, build folders (they hold a CMakeCache.txt) and out/ are no part of it.
tree=$(for dir in */; do
         dir=${dir%/}
         [ "$dir" = out ] || [ -f "$dir/CMakeCache.txt" ] || echo "$dir"
       done | sort)
[ -n "$table" ] || fail "README.md has no folder table under ## Folders"
while read -r folder; do
  [ -n "$folder" ] && fail "README.md's folder table lacks $folder/"
done < <(comm -13 <(echo "$table") <(echo "$tree"))
while read -r folder; do
  [ -n "$folder" ] && fail "README.md's folder table lists $folder/, which is not in the tree"
done < <(comm -23 <(echo "$table") <(echo "$tree"))

if [ "$failures" -ne 0 ]; then
  echo "$failures problems" >&2
  exit 1
fi
echo "$checked paths and $(echo "$table" | wc -l) folders checked"
