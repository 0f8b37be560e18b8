#!/usr/bin/env bash
# Lints the built man pages with both formatters that render them: mandoc
# (-T lint, every level down to style) and groff with every warning on, on
# a UTF-8 device and on an ASCII one (where the Cyrillic text falls back to a
# transliteration). The English pages must also render under plain groff,
# without preconv, so they hold ASCII only (groff escapes for the rest); the
# Russian pages are UTF-8 and say so on their first line, where preconv (and
# man, which runs it) looks. Any message fails the test.
#
#   man_lint_test.sh MAN_BUILD_DIR MAN_SOURCE_DIR
#     MAN_BUILD_DIR    the folder with man1/ and ru/man1/
#     MAN_SOURCE_DIR   the folder with the *.1.in sources and ru/
# Exits 77 (skipped) when mandoc or groff is not installed.
set -euo pipefail

dir=$1
sources=$2
for tool in mandoc groff; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

coding_line='.\" -*- coding: UTF-8 -*-'
status=0
count=0
for page in "$dir"/man1/*.1 "$dir"/ru/man1/*.1; do
  [ -e "$page" ] || continue
  count=$((count + 1))
  messages=$(
    mandoc -T lint -W style "$page" 2>&1 || true
    groff -k -Tutf8 -ww -z -man "$page" 2>&1
    groff -k -Tascii -ww -z -man "$page" 2>&1
    case $page in
      "$dir"/ru/*)
        [ "$(head -n 1 "$page")" = "$coding_line" ] ||
          echo "the first line is not $coding_line"
        ;;
      *)
        LC_ALL=C grep -n '[^[:print:][:space:]]' "$page" |
          sed 's/^\([0-9]*\):.*/line \1: a byte that is not ASCII (write it as a groff escape: \\[u0416])/' || true
        groff -ww -z -man "$page" 2>&1
        ;;
    esac
  )
  if [ -n "$messages" ]; then
    echo "$page:" >&2
    echo "$messages" >&2
    status=1
  fi
done
expected=$(find "$sources" -maxdepth 1 -name '*.1.in' | wc -l)
expected=$((expected + $(find "$sources/ru" -maxdepth 1 -name '*.1.in' | wc -l)))
[ "$count" = "$expected" ] || { echo "FAILED: found $count pages, not $expected (one per source)" >&2; exit 1; }
[ $status = 0 ] && echo "$count pages: no message from mandoc or groff"
exit $status
