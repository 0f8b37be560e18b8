#!/usr/bin/env bash
# Output identity: does the current kivra write the same bytes as an earlier one?
#
#   bench/compare_outputs.sh [COMMIT]        (`make identity` runs it)
#
# COMMIT (default: the one in bench/reference_commit) is built in a scratch
# work tree by bench/build_commit.sh; the current tree (with its uncommitted
# changes) is built in Release beside it. Both kivras then format, each in a
# folder of its own, the same inputs under the same option sets, and every
# pair of runs must agree byte for byte in the output file, the console text
# and the exit status. The inputs:
#   - generated sources (bench/make_source) of several sizes and seeds;
#   - every system header that `make compile-check` formats (compile_check.py
#     --list);
#   - the format fuzz corpus, each file as it is, and also as the fuzz check
#     reads it: its first four bytes decoded into the options they select
#     (fuzz/format_check.h), the rest as the source;
#   - samples/*, tests/golden/*.cpp (also under their own .args), and the real
#     code of the benchmarks (bench/real_code.sh) when it can be fetched.
# The option sets: those of bench/run.sh and of compile_check.py, each once.
#
# Prints the number of comparisons and of differences with the first few
# differing cases (their runs are kept under the work folder), and exits with
# status 1 on any difference. Environment: IDENTITY_DIR, the work folder
# (default build/identity); JOBS, parallel runs and compile jobs (default 8).
# Needs Google Benchmark like `make bench` (the generator is built with it).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
commit=${1:-$(grep -v '^#' "$here/reference_commit" | grep -m1 .)}
jobs=${JOBS:-8}
work=${IDENTITY_DIR:-$root/build/identity}
mkdir -p "$work"
work=$(cd "$work" && pwd)

echo "identity: building the reference ($commit) and the current tree"
refKivra=$(JOBS=$jobs "$here/build_commit.sh" "$commit" "$work/reference")
current=$work/current
{
  cmake -S "$root" -B "$current" -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF -DKIVRA_BENCH=ON &&
    cmake --build "$current" -j "$jobs" --target kivra make_source
} > "$work/current-build.log" 2>&1 < /dev/null ||
  { echo "identity: the current tree does not build (see $work/current-build.log)" >&2; exit 1; }
curKivra=$current/formatter/kivra
makeSource=$current/bench/make_source

# The inputs, each with the file of option sets (one set per line) it is run under.
inputs=$work/inputs
rm -rf "$inputs" "$work/runs"
mkdir -p "$inputs/gen" "$inputs/headers" "$inputs/decoded" "$inputs/options" "$work/runs"
allSets=$inputs/options/all
# shellcheck source=bench/option_sets.sh
source "$here/option_sets.sh"
{
  printf '%s\n' "${benchOptionArgs[@]}"
  python3 "$root/tests/compile_check/compile_check.py" --list | sed -n 's/^options //p'
} | awk '!seen[$0]++' > "$allSets"
headerList=$(python3 "$root/tests/compile_check/compile_check.py" --list | sed -n 's/^header //p')

jobList=$work/jobs
: > "$jobList"
addJob() { printf '%s\t%s\t%s\n' "$1" "$2" "${3:-$allSets}" >> "$jobList"; }

for seed in 1 2 3 4; do
  for size in 1K 20K 300K 3M; do
    "$makeSource" "$size" "$inputs/gen/$size-$seed.c" "$seed" > /dev/null
    addJob "generated $size seed $seed" "$inputs/gen/$size-$seed.c"
  done
done
"$makeSource" 30M "$inputs/gen/30M-1.c" 1 > /dev/null
addJob "generated 30M seed 1" "$inputs/gen/30M-1.c"

n=0
while read -r path; do
  [ -n "$path" ] || continue
  n=$((n + 1))
  addJob "header $path" "$path"
done <<< "$headerList"
(( n > 0 )) || { echo "identity: compile_check.py --list found no headers" >&2; exit 1; }

# Each corpus file as it is, and decoded as the fuzz check reads it: byte 0
# holds the brace style (bits 0-1), "=" spacing (bit 2), joined statements
# (bit 3) and the indent (bits 4-7, modulo 9); byte 1 the comment column
# (modulo 161), byte 2 the margin (modulo 160, plus 1), byte 3 the tab width
# (modulo 8, plus 1); missing bytes count as 0. "-fC:M:T" sets all three when
# the column is below the margin; otherwise "-f0:M:T" and then "-fC" do.
python3 - "$root/fuzz/corpus/format" "$inputs/decoded" "$inputs/options" "$jobList" "$allSets" <<'EOF'
import os, sys
corpus, decoded, options, job_list, all_sets = sys.argv[1:]
with open(job_list, "a") as jobs:
    for folder, _, files in sorted(os.walk(corpus)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, corpus)
            jobs.write(f"corpus {rel}\t{path}\t{all_sets}\n")
            with open(path, "rb") as f:
                data = f.read()
            b = list(data[:4]) + [0] * (4 - min(4, len(data)))
            args = [f"-n{b[0] & 3}"] + (["-e"] if b[0] & 4 else []) + (["-s"] if b[0] & 8 else [])
            args.append(f"-t{(b[0] >> 4) % 9}")
            column, margin, tab = b[1] % 161, b[2] % 160 + 1, b[3] % 8 + 1
            if column < margin:
                args.append(f"-f{column}:{margin}:{tab}")
            else:
                args += [f"-f0:{margin}:{tab}", f"-f{column}"]
            key = rel.replace(os.sep, "_")
            with open(os.path.join(decoded, key), "wb") as f:
                f.write(data[4:])
            with open(os.path.join(options, "decoded_" + key), "w") as f:
                f.write(" ".join(args) + "\n")
            jobs.write(f"corpus {rel} decoded\t{os.path.join(decoded, key)}\t"
                       f"{os.path.join(options, 'decoded_' + key)}\n")
EOF

for path in "$root"/samples/* "$root"/tests/golden/*.cpp; do
  addJob "${path#"$root"/}" "$path"
  args=${path%.cpp}.args
  if [ -f "$args" ]; then
    cp "$args" "$inputs/options/golden_$(basename "$args")"
    addJob "${path#"$root"/} (own options)" "$path" "$inputs/options/golden_$(basename "$args")"
  fi
done
if real=$("$here/real_code.sh" "$work" 2> "$work/real_code.log"); then
  addJob "real code $(basename "$real")" "$real"
else
  echo "identity: note: the real code is left out: $(tr '\n' ' ' < "$work/real_code.log")"
fi

# One job: an input under each of its option sets, by both builds. Prints one
# line per comparison: "same", or "DIFF<TAB>what differs".
runJob() {
  set -f  # option sets are split into words, never expanded as patterns
  local label=$1 input=$2 sets=$3 dir k=0 opts side what shown
  dir=$(mktemp -d "$work/runs/job.XXXXXX")
  while IFS= read -r opts || [ -n "$opts" ]; do
    k=$((k + 1))
    for side in ref cur; do
      mkdir -p "$dir/$k/$side"
      cp "$input" "$dir/$k/$side/in.c"
      local program=$refKivra
      [ "$side" = cur ] && program=$curKivra
      # shellcheck disable=SC2086
      (cd "$dir/$k/$side" && "$program" $opts in.c > console 2>&1 < /dev/null; echo $? > status)
      rm -f "$dir/$k/$side/in.c"
    done
    what=""
    if [ -f "$dir/$k/ref/i~.c" ] || [ -f "$dir/$k/cur/i~.c" ]; then
      if ! cmp -s "$dir/$k/ref/i~.c" "$dir/$k/cur/i~.c"; then
        what="output: $(cmp "$dir/$k/ref/i~.c" "$dir/$k/cur/i~.c" 2>&1 | head -n 1 | sed 's/^.*: //')"
      fi
    fi
    cmp -s "$dir/$k/ref/console" "$dir/$k/cur/console" || what+="${what:+; }console text"
    cmp -s "$dir/$k/ref/status" "$dir/$k/cur/status" || what+="${what:+; }exit status"
    if [ -z "$what" ]; then
      echo same
      rm -rf "${dir:?}/$k"
    else
      shown=${opts:-defaults}
      printf 'DIFF\t%s [%s]: %s (runs kept in %s)\n' "$label" "$shown" "$what" "$dir/$k"
    fi
  done < "$sets"
  rmdir "$dir" 2> /dev/null || true
}
export -f runJob
export work refKivra curKivra

echo "identity: $(wc -l < "$jobList") inputs, $(wc -l < "$allSets") option sets each (decoded corpus files: their own)"
# Largest inputs first, so that no long job starts last.
results=$work/results
while IFS=$'\t' read -r label path sets; do
  printf '%s\t%s\t%s\t%s\n' "$(stat -L -c %s "$path")" "$label" "$path" "$sets"
done < "$jobList" | sort -t$'\t' -k1,1nr | cut -f2- | tr '\t\n' '\0\0' |
  xargs -0 -n 3 -P "$jobs" bash -c 'runJob "$@"' _ > "$results"

comparisons=$(wc -l < "$results")
differences=$(grep -c '^DIFF' "$results" || true)
echo "identity: kivra at $(git -C "$root" rev-parse --short "$commit") against the current tree:" \
     "$comparisons comparisons, $differences differences"
if (( differences > 0 )); then
  grep -m 10 '^DIFF' "$results" | cut -f2- | sed 's/^/  /'
  (( differences > 10 )) && echo "  ... and $((differences - 10)) more (all in $results)"
  exit 1
fi
rm -rf "$work/runs" "$inputs"
