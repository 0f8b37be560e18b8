#!/usr/bin/env bash
# Lints the built man pages with both formatters that render them: mandoc
# (-T lint, every level down to style) and groff with every warning on, on
# a UTF-8 device and on an ASCII one (where the Cyrillic text falls back to a
# transliteration). Any message fails the test.
#
#   man_lint_test.sh MAN_BUILD_DIR       the folder with man1/ and ru/man1/
# Exits 77 (skipped) when mandoc or groff is not installed.
set -euo pipefail

dir=$1
for tool in mandoc groff; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

status=0
count=0
for page in "$dir"/man1/*.1 "$dir"/ru/man1/*.1; do
  count=$((count + 1))
  messages=$(
    mandoc -T lint -W style "$page" 2>&1 || true
    groff -k -Tutf8 -ww -z -man "$page" 2>&1
    groff -k -Tascii -ww -z -man "$page" 2>&1
  )
  if [ -n "$messages" ]; then
    echo "$page:" >&2
    echo "$messages" >&2
    status=1
  fi
done
[ "$count" = 8 ] || { echo "FAILED: found $count pages, not 8" >&2; exit 1; }
[ $status = 0 ] && echo "8 pages: no message from mandoc or groff"
exit $status
