#!/usr/bin/env bash
# End-to-end benchmark of kivra, its floor and the identifier writers.
#
#   bench/run.sh [BUILD_DIR]        (`make bench` builds build/bench and runs this)
#
# Environment:
#   BENCH_SIZES  generated source sizes, default "1M 100M"; the 1 GB case:
#                BENCH_SIZES="1M 100M 1G" make bench
#   BENCH_REAL   1 (default) to add the real-code case, 0 to leave it out
#   BENCH_REFERENCE  the commit whose kivra is timed beside this one (default:
#                the commit in bench/reference_commit; "none" leaves it out)
#   BENCH_RUNS   measured runs per row for the sources, default 5 (medians)
#   BENCH_RUNS_SMALL  measured runs per row for the short programs, default 21
#
# Every program runs as a whole process under bench/measure (median wall time,
# peak resident memory of the child). Inputs and outputs stay in BUILD_DIR/data;
# nothing is written to the source tree.
#
# Inputs: generated C-like sources (bench/make_source, CR LF), and real code:
# the SQLite amalgamation sqlite3.c (9.5 MB, LF line ends) fetched at a pinned
# version and checksum by bench/real_code.sh, once as it is and repeated 11
# times (105 MB). Without the network or npm only the real-code case is skipped.
#
# The floor is bench/dos_copy_frozen: a copy through DOS text-mode streams as
# they stood when the targets were set, frozen so that faster streams do not
# move the yardstick. bench/dos_copy, the same copy through today's streams,
# is shown beside it, and `cat` as the cost of moving the bytes at all. The
# reference build's kivra is timed in the same run, for before and after.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build/bench}" && pwd)
sizes=${BENCH_SIZES:-1M 100M}
withReal=${BENCH_REAL:-1}
runs=${BENCH_RUNS:-5}
runsSmall=${BENCH_RUNS_SMALL:-21}
reference=${BENCH_REFERENCE:-$(grep -v '^#' "$here/reference_commit" | grep -m1 .)}

measure=$build/bench/measure
makeSource=$build/bench/make_source
floorCopy=$build/bench/dos_copy_frozen
dosCopy=$build/bench/dos_copy
noop=$build/bench/noop
kivra=$build/formatter/kivra
pelso1=$build/idlists/pelso1
pelso2=$build/idlists/pelso2
data=$build/data

for tool in "$measure" "$makeSource" "$floorCopy" "$dosCopy" "$noop" "$kivra"; do
  [ -x "$tool" ] || { echo "missing $tool: build with -DKIVRA_BENCH=ON first (make bench)" >&2; exit 1; }
done
mkdir -p "$data"
# shellcheck source=bench/option_sets.sh
source "$here/option_sets.sh"

notes=()
verdicts=()

# measureRow RUNS DIR [measure options] -- COMMAND...: prints "median min rss_kib".
measureRow() {
  local n=$1 dir=$2
  shift 2
  (cd "$dir" && "$measure" -n "$n" "$@")
}

printHeader() {
  printf '\n| %-30s | %11s | %11s | %9s | %13s | %10s |\n' "$1" "input" "median" "MB/s" "peak RSS" "$2"
  printf '|%s|%s|%s|%s|%s|%s|\n' "--------------------------------" "-------------" "-------------" "-----------" "---------------" "------------"
}

# printRow NAME INPUT BYTES MEDIAN RSS_KIB RATIO_TEXT
printRow() {
  local rate="-"
  [ "$3" -gt 0 ] && rate=$(awk -v b="$3" -v t="$4" 'BEGIN { printf "%.0f", b / 1e6 / t }')
  local ms rss
  ms=$(awk -v t="$4" 'BEGIN { if (t >= 1) printf "%.2f s", t; else printf "%.1f ms", t * 1000 }')
  rss=$(awk -v k="$5" 'BEGIN { printf "%.1f MiB", k / 1024 }')
  printf '| %-30s | %11s | %11s | %9s | %13s | %10s |\n' "$1" "$2" "$ms" "$rate" "$rss" "$6"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rate() { awk -v b="$1" -v t="$2" 'BEGIN { print b / 1e6 / t }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# atMost VALUE LIMIT: exit status 0 when VALUE <= LIMIT.
atMost() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
verdict() { # verdict OK|MISSED TEXT
  verdicts+=("$(printf '%-7s %s' "$1" "$2")")
}
judge() { # judge VALUE LIMIT TEXT: OK when VALUE <= LIMIT
  if atMost "$1" "$2"; then verdict OK "$3"; else verdict MISSED "$3"; fi
}

echo "kivra benchmark: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "generated sizes: $sizes; $runs runs per row (median), $runsSmall for the short programs"

# The reference build: the same kivra as an earlier commit had it.
refKivra=""
refName=""
if [ "$reference" != none ]; then
  if refKivra=$(JOBS=${JOBS:-8} "$here/build_commit.sh" "$reference" "$build/reference"); then
    refName="kivra@$(git -C "$here" rev-parse --short "$reference")"
    echo "reference build: $refName ($refKivra)"
  else
    refKivra=""
    notes+=("the reference build ($reference) could not be made: its rows and the start-up target are skipped")
  fi
fi

read -r _ _ noopRss < <(measureRow "$runsSmall" "$data" -- "$noop")

# The cases, in order: a label, its folder (holding src.c) and its kind.
caseLabels=()
caseDirs=()
caseKinds=()
longestToken=0
for size in $sizes; do
  dir=$data/$size
  mkdir -p "$dir"
  if [ ! -s "$dir/src.c" ] || [ "$makeSource" -nt "$dir/src.c" ] || [ ! -s "$dir/src.info" ]; then
    "$makeSource" "$size" "$dir/src.c" > "$dir/src.info"
  fi
  read -r _ longest < "$dir/src.info"
  (( longest > longestToken )) && longestToken=$longest
  caseLabels+=("$size")
  caseDirs+=("$dir")
  caseKinds+=(generated)
done
realOnce=""
realRepeated=""
if [ "$withReal" = 1 ]; then
  if sqlite=$("$here/real_code.sh" "$data" 2> "$data/real_code.log"); then
    for copies in 1 11; do
      dir=$data/real$copies
      mkdir -p "$dir"
      if [ ! -s "$dir/src.c" ] || [ "$sqlite" -nt "$dir/src.c" ]; then
        for ((k = 0; k < copies; k++)); do cat "$sqlite"; done > "$dir/src.c"
      fi
      label=$(awk -v b="$(stat -c %s "$dir/src.c")" 'BEGIN { m = b / 1e6; printf(m < 20 ? "%.1fM" : "%.0fM", m) }')
      caseLabels+=("sqlite $label")
      caseDirs+=("$dir")
      caseKinds+=(real)
      if [ "$copies" = 1 ]; then realOnce=${#caseLabels[@]}; else realRepeated=${#caseLabels[@]}; fi
    done
  else
    notes+=("the real-code case is skipped: $(tr '\n' ' ' < "$data/real_code.log")")
  fi
fi

declare -A bytesOf floorOf kivraTime kivraRss refTime indentRate
out=sr~.c  # kivra's output name for src.c

printHeader "program" "× floor"
for c in "${!caseLabels[@]}"; do
  label=${caseLabels[$c]}
  dir=${caseDirs[$c]}
  bytes=$(stat -c %s "$dir/src.c")
  bytesOf[$c]=$bytes

  read -r floorTime _ floorRss < <(measureRow "$runs" "$dir" -r frozen.out -- "$floorCopy" src.c frozen.out)
  read -r copyTime _ copyRss < <(measureRow "$runs" "$dir" -r copy.out -- "$dosCopy" src.c copy.out)
  # Both floors do the same work, or their times say nothing about each other.
  cmp -s "$dir/frozen.out" "$dir/copy.out" ||
    notes+=("FAILED: dos_copy and dos_copy_frozen wrote different bytes for $label")
  read -r catTime _ catRss < <(measureRow "$runs" "$dir" -o cat.out -r cat.out -- cat src.c)
  # Outputs go as soon as they are measured: at 1 GB they fill the disk fast.
  rm -f "$dir/frozen.out" "$dir/copy.out" "$dir/cat.out"
  floorOf[$c]=$floorTime
  printRow "cat" "$label" "$bytes" "$catTime" "$catRss" "$(ratio "$catTime" "$floorTime")"
  printRow "dos_copy_frozen (floor)" "$label" "$bytes" "$floorTime" "$floorRss" "1.00"
  printRow "dos_copy (streams now)" "$label" "$bytes" "$copyTime" "$copyRss" "$(ratio "$copyTime" "$floorTime")"

  for i in "${!benchOptionNames[@]}"; do
    # shellcheck disable=SC2086  # the option set is split into its words on purpose
    read -r t _ rss < <(measureRow "$runs" "$dir" -r "$out" -- "$kivra" ${benchOptionArgs[$i]} src.c)
    printRow "kivra ${benchOptionNames[$i]}" "$label" "$bytes" "$t" "$rss" "$(ratio "$t" "$floorTime")"
    kivraTime[$c,$i]=$t
    kivraRss[$c,$i]=$rss
    if [ -n "$refKivra" ]; then
      # shellcheck disable=SC2086
      read -r t _ rss < <(measureRow "$runs" "$dir" -r "$out" -- "$refKivra" ${benchOptionArgs[$i]} src.c)
      printRow "$refName ${benchOptionNames[$i]}" "$label" "$bytes" "$t" "$rss" "$(ratio "$t" "$floorTime")"
      refTime[$c,$i]=$t
    fi
    rm -f "$dir/$out"
  done

  if command -v indent > /dev/null; then
    # indent exits with status 2 when it finds something to complain about
    # (real code has preprocessor branches it cannot follow), but still
    # writes all its output: that run counts, and the complaints are noted.
    if read -r t _ rss < <(measureRow "$runs" "$dir" -a -o indent.out -r indent.out -- indent -npro -st src.c 2> "$dir/indent.log"); then
      printRow "GNU indent" "$label" "$bytes" "$t" "$rss" "$(ratio "$t" "$floorTime")"
      indentRate[$c]=$(rate "$bytes" "$t")
      complaints=$(( $(grep -c . "$dir/indent.log" || true) / (runs + 1) ))
      (( complaints > 0 )) && notes+=("GNU indent complained $complaints times about $label (exit status 2) and wrote its output; it is timed as it ran")
    else
      notes+=("GNU indent failed on $label: $(tail -n 2 "$dir/indent.log" | tr '\n' ' ')")
    fi
    rm -f "$dir/indent.out"
  fi
done
printf '| %-30s | %11s | %11s | %9s | %13s | %10s |\n' "noop (process start)" "-" "-" "-" "$(mib "$noopRss") MiB" "-"

# Start-up: kivra on an empty file against the reference build, in rounds that
# take turns, so that a drift of the machine's speed reaches both alike; the
# target is judged on the median of the rounds' ratios.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
if [ -n "$refKivra" ]; then
  startDir=$data/startup
  mkdir -p "$startDir"
  : > "$startDir/empty.c"
  curTimes=()
  refTimes=()
  ratios=()
  for _ in 1 2 3 4 5 6 7 8 9 10 11; do
    read -r a _ curStartRss < <(measureRow "$runsSmall" "$startDir" -r empt~.c -- "$kivra" empty.c)
    read -r b _ refStartRss < <(measureRow "$runsSmall" "$startDir" -r empt~.c -- "$refKivra" empty.c)
    curTimes+=("$a")
    refTimes+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')")
  done
  curStart=$(median "${curTimes[@]}")
  refStart=$(median "${refTimes[@]}")
  r=$(awk -v r="$(median "${ratios[@]}")" 'BEGIN { printf "%.2f", r }')
  printHeader "start-up (an empty file)" "× ref"
  printRow "kivra" "0" 0 "$curStart" "$curStartRss" "$r"
  printRow "$refName" "0" 0 "$refStart" "$refStartRss" "1.00"
  judge "$r" 1.10 "start-up: kivra on an empty file takes ${r}× the time of $refName (median of 11 paired rounds; target ≤ 1.10×)"
fi

# Speed against the floor, on the 100 MB inputs.
bigGenerated=""
for c in "${!caseLabels[@]}"; do
  [ "${caseKinds[$c]}" = generated ] && [ "${caseLabels[$c]}" = 100M ] && bigGenerated=$c
done
judgeFloor() { # judgeFloor CASE DEFAULT_LIMIT OTHER_LIMIT WHAT
  local c=$1 i limit r before
  for i in "${!benchOptionNames[@]}"; do
    limit=$3
    (( i == 0 )) && limit=$2
    r=$(ratio "${kivraTime[$c,$i]}" "${floorOf[$c]}")
    before=""
    [ -n "$refKivra" ] && before="; $refName: $(ratio "${refTime[$c,$i]}" "${floorOf[$c]}")×"
    judge "$r" "$limit" "kivra ${benchOptionNames[$i]} on $4 (${caseLabels[$c]}): ${r}× the floor's time (target ≤ ${limit}×$before)"
  done
}
if [ -n "$realRepeated" ]; then
  judgeFloor $((realRepeated - 1)) 1.5 2 "real code"
  c=$((realRepeated - 1))
  r=$(ratio "${kivraTime[$c,0]}" "${floorOf[$c]}")
  judge "$r" 1.0 "stretch: kivra defaults on real code (${caseLabels[$c]}): ${r}× the frozen floor's time (target ≤ 1.0×)"
fi
if [ -n "$bigGenerated" ]; then
  judgeFloor "$bigGenerated" 2 3 "generated source"
else
  notes+=("the generated-source targets are judged on the 100M source, which this run left out")
fi

# Throughput against GNU indent, on about 10 MB of real code; the 105 MB
# figure beside it, since indent is slower per byte on large files.
if ! command -v indent > /dev/null; then
  notes+=("GNU indent is not installed (Debian package indent): its rows and the 10× target are skipped")
elif [ -n "$realOnce" ] && [ -n "${indentRate[$((realOnce - 1))]:-}" ]; then
  c=$((realOnce - 1))
  for i in "${!benchOptionNames[@]}"; do
    f=$(awk -v a="$(rate "${bytesOf[$c]}" "${kivraTime[$c,$i]}")" -v b="${indentRate[$c]}" 'BEGIN { printf "%.1f", a / b }')
    also=""
    if [ -n "$realRepeated" ] && [ -n "${indentRate[$((realRepeated - 1))]:-}" ]; then
      d=$((realRepeated - 1))
      also=$(awk -v a="$(rate "${bytesOf[$d]}" "${kivraTime[$d,$i]}")" -v b="${indentRate[$d]}" 'BEGIN { printf "%.1f", a / b }')
      also="; ${also}× on ${caseLabels[$d]}"
    fi
    if atMost 10 "$f"; then s=OK; else s=MISSED; fi
    verdict "$s" "kivra ${benchOptionNames[$i]}: ${f}× GNU indent's throughput on ${caseLabels[$c]}$also (target ≥ 10× on ~10 MB)"
  done
fi

# Peak memory: what kivra holds beyond a process that does nothing, at every
# input, against 4 MiB plus the longest token of the generated sources (the
# real code's longest token is not known, so it gets the 4 MiB alone).
for i in "${!benchOptionNames[@]}"; do
  worst=0
  spread=""
  for c in "${!caseLabels[@]}"; do
    extra=$(( ${kivraRss[$c,$i]} - noopRss ))
    [ "${caseKinds[$c]}" = generated ] && extra=$(( extra - (longestToken + 1023) / 1024 ))
    (( extra > worst )) && worst=$extra
    spread+="${caseLabels[$c]} $(mib "${kivraRss[$c,$i]}"), "
  done
  if (( worst <= 4096 )); then s=OK; else s=MISSED; fi
  verdict "$s" "kivra ${benchOptionNames[$i]} peak RSS in MiB ${spread%, }: at most $(mib "$worst") MiB above noop and the longest token ($longestToken bytes) (target ≤ 4 MiB; 1 GB: make large-input)"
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
  judge "$r" 3 "$writer: ${r}× noop's time (target ≤ 3×)"
  f=$(ratio "$seqTime" "$t")
  if atMost 4 "$f"; then s=OK; else s=MISSED; fi
  verdict "$s" "$writer: ${f}× faster than seq (target ≥ 4×)"
done
rm -f "$idDir/f"

echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${notes[@]}"; do echo "note: $n"; done
echo
echo "targets:"
for v in "${verdicts[@]}"; do echo "  $v"; done
