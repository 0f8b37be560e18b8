#!/usr/bin/env bash
# Formats generated inputs with the real program, streamed from disk, and
# reports time and peak memory: ordinary code of 1 MB, 10 MB, 100 MB and 1 GiB
# (the first bytes of one file), and a source whose single bracketed group is
# 100 MB long. Memory must stay within 4 MiB of the program's own start-up size
# plus a small multiple of the longest token (the token text is held whole; a
# growing string briefly holds its old and its new block), whatever the size of
# the input. Not a timed test: the figures are to read.
# Usage: bench/large_input.sh KIVRA WORK_DIR
set -euo pipefail
kivra=$(realpath "$1")
work=$2
mkdir -p "$work"
cd "$work"

gib=$((1 << 30))
group_bytes=100000000
slack_kib=$((4 * 1024))  # allowance for the program beyond its idle size

# One block of ordinary code: nested blocks, every comment kind, groups,
# literals, CR LF line ends. Repeated until the file reaches 1 GiB.
block=$'// a module of the generated program\r
int f(int a, int b)\r
{\r
\tif (a > b) { /* the larger one */\r
\t\treturn a; // trailing comment that is long enough to wrap past the margin of eighty\r
\t} else if (b > a)\r
\t\treturn b;\r
\tfor (int i = 0; i < a; i++) s[i] = "text; with {braces}";\r
\tswitch (a) { case 1: x = 1; break; default: x = 2; }\r
\twhile (x) x--;\r
}'

peak_kib() { sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$1"; }
elapsed() { sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1"; }

run() {  # NAME FILE: formats FILE, leaves /usr/bin/time's report in NAME.time
  /usr/bin/time -v "$kivra" "$2" >"$1.console" 2>"$1.time"
  if ! iconv -f CP866 -t UTF-8 <"$1.console" | grep -q 'Файл отформатирован!'; then
    echo "$1: the run did not complete:"; iconv -f CP866 -t UTF-8 <"$1.console"; exit 1
  fi
}

printf 'x;\r\n' >idle.cpp
run idle idle.cpp
idle=$(peak_kib idle.time)
echo "idle run: peak RSS ${idle} KiB"

status=0
check() {  # NAME LONGEST_TOKEN_BYTES INPUT
  local name=$1 token=$2 input=$3 peak limit in_size out_size
  peak=$(peak_kib "$name.time")
  limit=$((idle + slack_kib + 2 * token / 1024))
  in_size=$(stat -c %s "$input")
  out_size=$(stat -c %s "$(basename "$input" .cpp | sed 's/.$/~/').cpp")
  echo "$name: input $in_size bytes, output $out_size bytes, $(elapsed "$name.time") wall," \
       "peak RSS $peak KiB (idle + $((peak - idle)) KiB; longest token about $token bytes; limit $limit KiB)"
  if [ "$peak" -gt "$limit" ]; then echo "$name: FAILED: memory grows beyond the bound"; status=1; fi
}

if [ ! -f large.cpp ] || [ "$(stat -c %s large.cpp)" -ne "$gib" ]; then
  (yes "$block" || true) | head -c "$gib" >large.cpp
fi
for size in 1000000 10000000 100000000; do
  head -c "$size" large.cpp >"part$size.cpp"
  run "part$size" "part$size.cpp"
  check "part$size" 200 "part$size.cpp"
  rm -f "part$size.cpp" "part${size%?}~.cpp"
done
run large large.cpp
check large 200 large.cpp
rm -f larg~.cpp

{
  printf 'int x = f('
  (yes 'alpha + beta * (gamma - 1), "a, literal; {with} (brackets", [delta]' || true) | head -c "$group_bytes"
  printf ');\r\nint y;\r\n'
} >group.cpp
run group group.cpp
check group "$group_bytes" group.cpp
rm -f grou~.cpp

exit $status
