#!/usr/bin/env bash
# End-to-end benchmark of kivra, its floor and the identifier writers.
#
#   bench/run.sh [BUILD_DIR]        (`make bench` builds build/bench and runs this)
#
# Environment:
#   BENCH_SIZES  source sizes to generate and format, default "1M 100M"; the
#                1 GB case: BENCH_SIZES="1M 100M 1G" make bench
#   BENCH_RUNS   measured runs per row for the sources, default 5 (medians)
#   BENCH_RUNS_SMALL  measured runs per row for the identifier writers, default 21
#
# Every program runs as a whole process under bench/measure (median wall time,
# peak resident memory of the child). The generated sources and all outputs stay
# in BUILD_DIR/data; nothing is written to the source tree. The floor is
# dos_copy, which copies the source through the same text-mode streams as kivra
# (CR dropped, Ctrl-Z ends the input, LF written as CR LF); `cat` is shown
# beside it as the cost of moving the bytes at all.
set -euo pipefail

build=$(cd "${1:-build/bench}" && pwd)
sizes=${BENCH_SIZES:-1M 100M}
runs=${BENCH_RUNS:-5}
runsSmall=${BENCH_RUNS_SMALL:-21}

measure=$build/bench/measure
makeSource=$build/bench/make_source
dosCopy=$build/bench/dos_copy
noop=$build/bench/noop
kivra=$build/formatter/kivra
pelso1=$build/idlists/pelso1
pelso2=$build/idlists/pelso2
data=$build/data

for tool in "$measure" "$makeSource" "$dosCopy" "$noop" "$kivra"; do
  [ -x "$tool" ] || { echo "missing $tool: build with -DKIVRA_BENCH=ON first (make bench)" >&2; exit 1; }
done
mkdir -p "$data"

notes=()
verdicts=()
indentMissing=0

# measureRow RUNS DIR [measure options] -- COMMAND...: prints "median min rss_kib".
measureRow() {
  local n=$1 dir=$2
  shift 2
  (cd "$dir" && "$measure" -n "$n" "$@")
}

printHeader() {
  printf '\n| %-30s | %6s | %11s | %9s | %13s | %10s |\n' "$1" "input" "median" "MB/s" "peak RSS" "$2"
  printf '|%s|%s|%s|%s|%s|%s|\n' "--------------------------------" "--------" "-------------" "-----------" "---------------" "------------"
}

# printRow NAME INPUT BYTES MEDIAN RSS_KIB RATIO_TEXT
printRow() {
  local rate="-"
  [ "$3" -gt 0 ] && rate=$(awk -v b="$3" -v t="$4" 'BEGIN { printf "%.0f", b / 1e6 / t }')
  local ms rss
  ms=$(awk -v t="$4" 'BEGIN { if (t >= 1) printf "%.2f s", t; else printf "%.1f ms", t * 1000 }')
  rss=$(awk -v k="$5" 'BEGIN { printf "%.1f MiB", k / 1024 }')
  printf '| %-30s | %6s | %11s | %9s | %13s | %10s |\n' "$1" "$2" "$ms" "$rate" "$rss" "$6"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# atMost VALUE LIMIT: exit status 0 when VALUE <= LIMIT.
atMost() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
verdict() { # verdict OK|MISSED TEXT
  verdicts+=("$(printf '%-7s %s' "$1" "$2")")
}

echo "kivra benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "sizes: $sizes; $runs runs per row (median), $runsSmall for the identifier writers"

read -r _ _ noopRss < <(measureRow "$runsSmall" "$data" -- "$noop")

# Option sets, as names and as arguments.
optionNames=("defaults" "-n3 -t4 -s -e" "-n2 -f30:60:4")
optionArgs=("" "-n3 -t4 -s -e" "-n2 -f30:60:4")
optionLimits=(2 3 3)

declare -A kivraRss kivraRate
longestToken=0
lastSize=""

printHeader "program" "× floor"
for size in $sizes; do
  dir=$data/$size
  mkdir -p "$dir"
  src=$dir/src.c
  out=$dir/sr~.c  # kivra's output name for src.c
  if [ ! -s "$src" ] || [ "$makeSource" -nt "$src" ] || [ ! -s "$dir/src.info" ]; then
    "$makeSource" "$size" "$src" > "$dir/src.info"
  fi
  read -r bytes longest < "$dir/src.info"
  (( longest > longestToken )) && longestToken=$longest

  read -r floorTime _ floorRss < <(measureRow "$runs" "$dir" -r copy.out -- "$dosCopy" src.c copy.out)
  read -r catTime _ catRss < <(measureRow "$runs" "$dir" -o cat.out -r cat.out -- cat src.c)
  # Outputs go as soon as they are measured: at 1 GB they fill the disk fast.
  rm -f "$dir/copy.out" "$dir/cat.out"
  printRow "cat" "$size" "$bytes" "$catTime" "$catRss" "$(ratio "$catTime" "$floorTime")"
  printRow "dos_copy (floor)" "$size" "$bytes" "$floorTime" "$floorRss" "1.00"

  for i in "${!optionNames[@]}"; do
    # shellcheck disable=SC2086  # the option set is split into its words on purpose
    read -r t _ rss < <(measureRow "$runs" "$dir" -r "$out" -- "$kivra" ${optionArgs[$i]} src.c)
    printRow "kivra ${optionNames[$i]}" "$size" "$bytes" "$t" "$rss" "$(ratio "$t" "$floorTime")"
    rm -f "$out"
    kivraRss[$size,$i]=$rss
    kivraRate[$size,$i]=$(awk -v b="$bytes" -v t="$t" 'BEGIN { print b / 1e6 / t }')
    if [ "$size" = 100M ]; then
      r=$(ratio "$t" "$floorTime")
      if atMost "$r" "${optionLimits[$i]}"; then s=OK; else s=MISSED; fi
      verdict "$s" "kivra ${optionNames[$i]} on 100M: ${r}× the floor's time (target ≤ ${optionLimits[$i]}×)"
    fi
  done

  if command -v indent > /dev/null; then
    if read -r t _ rss < <(measureRow "$runs" "$dir" -o indent.out -r indent.out -- indent -npro -st src.c); then
      printRow "GNU indent" "$size" "$bytes" "$t" "$rss" "$(ratio "$t" "$floorTime")"
      rm -f "$dir/indent.out"
      indentRate=$(awk -v b="$bytes" -v t="$t" 'BEGIN { print b / 1e6 / t }')
      if [ "$size" = 100M ]; then
        for i in "${!optionNames[@]}"; do
          f=$(awk -v a="${kivraRate[$size,$i]}" -v b="$indentRate" 'BEGIN { printf "%.1f", a / b }')
          if atMost 20 "$f"; then s=OK; else s=MISSED; fi
          verdict "$s" "kivra ${optionNames[$i]} on 100M: ${f}× GNU indent's throughput (target ≥ 20×)"
        done
      fi
    else
      notes+=("GNU indent failed on the $size source")
    fi
  else
    indentMissing=1
  fi
  rm -f "$dir/copy.out" "$dir/cat.out" "$out" "$dir/indent.out"
  lastSize=$size
done
printf '| %-30s | %6s | %11s | %9s | %13s | %10s |\n' "noop (process start)" "-" "-" "-" "$(awk -v k="$noopRss" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "-"

# Peak memory: what kivra holds beyond a process that does nothing, at every
# size, against 4 MiB plus the longest token of the sources.
limitKib=$(( 4096 + (longestToken + 1023) / 1024 ))
for i in "${!optionNames[@]}"; do
  worst=0
  spread=""
  for size in $sizes; do
    extra=$(( ${kivraRss[$size,$i]} - noopRss ))
    (( extra > worst )) && worst=$extra
    spread+="$size $(awk -v k="${kivraRss[$size,$i]}" 'BEGIN { printf "%.1f", k / 1024 }') MiB, "
  done
  if (( worst <= limitKib )); then s=OK; else s=MISSED; fi
  verdict "$s" "kivra ${optionNames[$i]} peak RSS ${spread%, }: at most $(awk -v k="$worst" 'BEGIN { printf "%.1f", k / 1024 }') MiB above noop (target ≤ 4 MiB + longest token, $longestToken bytes)"
done

# The identifier writers, against a process that does nothing and against seq.
idDir=$data/ids
mkdir -p "$idDir"
printHeader "identifier writers" "× noop"
read -r seqTime _ seqRss < <(measureRow "$runsSmall" "$idDir" -o f -r f -- seq -f 'id%03g' 0 32766)
read -r noopTime _ noopRss2 < <(measureRow "$runsSmall" "$idDir" -- "$noop")
printRow "noop" "-" 0 "$noopTime" "$noopRss2" "1.00"
printRow "seq -f 'id%03g' 0 32766 > f" "-" 0 "$seqTime" "$seqRss" "$(ratio "$seqTime" "$noopTime")"
for writer in pelso1 pelso2; do
  exe=${!writer}
  if [ ! -x "$exe" ]; then
    notes+=("$writer is not built (expected at $exe): its row and targets are skipped")
    continue
  fi
  if [ "$writer" = pelso1 ]; then args=(32767 f); else args=(32767 id f); fi
  read -r t _ rss < <(measureRow "$runsSmall" "$idDir" -r f -- "$exe" "${args[@]}")
  printRow "$writer ${args[*]}" "-" 0 "$t" "$rss" "$(ratio "$t" "$noopTime")"
  r=$(ratio "$t" "$noopTime")
  if atMost "$r" 3; then s=OK; else s=MISSED; fi
  verdict "$s" "$writer: ${r}× noop's time (target ≤ 3×)"
  f=$(ratio "$seqTime" "$t")
  if atMost 4 "$f"; then s=OK; else s=MISSED; fi
  verdict "$s" "$writer: ${f}× faster than seq (target ≥ 4×)"
done
rm -f "$idDir/f"

echo
(( indentMissing )) && notes+=("GNU indent is not installed (Debian package indent): its rows and the 20× target are skipped")
[ -n "$lastSize" ] && [[ " $sizes " != *" 100M "* ]] && notes+=("the ratio and throughput targets are judged on the 100M source, which this run left out")
for n in "${notes[@]}"; do echo "note: $n"; done
echo
echo "targets:"
for v in "${verdicts[@]}"; do echo "  $v"; done
