#!/usr/bin/env bash
# The Windows programs write the same bytes as the Linux ones: kivra on the
# golden sources, the samples and the formatter's own sources, under the
# defaults and under each option set of the golden tests; pelso2 on a list
# long enough to pass 999. Their console texts differ only in the CR of the
# Windows line ends.
#
#   compare_outputs.sh LINUX_KIVRA WINDOWS_KIVRA LINUX_PELSO2 WINDOWS_PELSO2 SCRATCH
#
# The Windows programs run through wine (WINEPREFIX and the rest as the
# caller set them).
set -euo pipefail
cd "$(dirname "$0")/../.."

linux_kivra=$(realpath "$1")
windows_kivra=$(realpath "$2")
linux_pelso2=$(realpath "$3")
windows_pelso2=$(realpath "$4")
scratch=$5
mkdir -p "$scratch"

option_sets=("")
for args in tests/golden/*.args; do option_sets+=("$(cat "$args")"); done
sources=(tests/golden/*.cpp samples/* formatter/*.cc formatter/*.h)

failures=0
compared=0
# same WHAT: the two scratch folders hold the same files with the same bytes
# (the source and the output, no temporary left), and the console texts are
# the same but for the Windows CRs.
same() {
  if ! diff -r "$scratch/linux" "$scratch/windows" >&2; then
    echo "DIFFERENT FILES: $1" >&2
    failures=$((failures + 1))
  fi
  if ! cmp -s "$scratch/linux.console" <(sed 's/\r$//' "$scratch/windows.console"); then
    echo "DIFFERENT CONSOLE TEXT: $1" >&2
    failures=$((failures + 1))
  fi
  compared=$((compared + 1))
}

# wine now and then fails to start a program at all on a loaded machine
# ("ShellExecuteEx failed"), or loses its connection to its server while it
# starts ("wine client error: ... recvmsg: Connection reset by peer"), before
# the program has done anything: that one start is tried again.
run_windows() {
  local tries
  for tries in 1 2 3; do
    (cd "$scratch/windows" && wine "$@" >../windows.console 2>../windows.stderr </dev/null) || true
    if ! grep -qE 'ShellExecuteEx failed|wine client error' "$scratch/windows.console" "$scratch/windows.stderr"; then
      cat "$scratch/windows.stderr" >&2
      return 0
    fi
  done
  cat "$scratch/windows.stderr" >&2
}

fresh() {
  rm -rf "$scratch/linux" "$scratch/windows"
  mkdir -p "$scratch/linux" "$scratch/windows"
}

for source in "${sources[@]}"; do
  name=$(basename "$source")
  for options in "${option_sets[@]}"; do
    fresh
    cp "$source" "$scratch/linux/$name"
    cp "$source" "$scratch/windows/$name"
    # shellcheck disable=SC2086  # the options are words
    (cd "$scratch/linux" && "$linux_kivra" $options "$name" >../linux.console </dev/null)
    # shellcheck disable=SC2086
    run_windows "$windows_kivra" $options "$name"
    same "kivra ${options:-(defaults)} $source"
  done
done

fresh
(cd "$scratch/linux" && "$linux_pelso2" 1001 id out.txt >../linux.console </dev/null)
run_windows "$windows_pelso2" 1001 id out.txt
same "pelso2 1001 id out.txt"

echo "$compared runs compared, $failures differences"
[ "$failures" -eq 0 ]
