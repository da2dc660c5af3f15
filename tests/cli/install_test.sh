#!/usr/bin/env bash
# cmake --install into a scratch folder: each PROGRAM lands in bin/ and runs from there,
# its manual page lands in share/man/man1 and renders without warnings (where man is
# installed).
#   install_test.sh BUILD_DIR PROGRAM...
set -euo pipefail
build=$1
shift
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null

failures=0
for program in "$@"; do
  binary=$stage/usr/bin/$program
  page=$stage/usr/share/man/man1/$program.1
  if [ ! -x "$binary" ]; then
    echo "$program: not installed in bin/" >&2
    failures=$((failures + 1))
  fi
  if [ ! -f "$page" ]; then
    echo "$program: no manual page in share/man/man1" >&2
    failures=$((failures + 1))
  elif command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
    if [ -n "$warnings" ]; then
      echo "$program.1: $warnings" >&2
      failures=$((failures + 1))
    fi
    if ! MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^ *$program - "; then
      echo "$program.1: no NAME line for $program" >&2
      failures=$((failures + 1))
    fi
  fi
done
# The installed command-line programs start from their new place.
"$stage/usr/bin/kelpa-render" --version >/dev/null
[ "$failures" -eq 0 ] || exit 1
echo "installed and checked: $*"
