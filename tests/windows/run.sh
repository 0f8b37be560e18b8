#!/usr/bin/env bash
# The Windows test step: builds the Windows programs (`make windows`), checks
# that they need no DLL beyond the system's own, and runs the whole-program
# tests of the Linux build against them under wine; then the Windows and the
# Linux kivra format the golden sources and the samples under every option
# set of the golden tests, and their outputs must be the same bytes.
#
#   tests/windows/run.sh [TEST_BUILD [WINDOWS_BUILD]]
#
# TEST_BUILD is the Linux tree whose tests run (build/debug, as `make test`
# leaves it; built here if it is not), WINDOWS_BUILD the Windows tree
# (build/windows). Missing packages are installed first
# (scripts/install-deps.sh windows; INSTALL_DEPS=: skips that). wine runs in a
# prefix of its own in a temporary folder, without a display, standard input
# or anything from ~/.wine, and is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."

test_build=${1:-build/debug}
windows_build=${2:-build/windows}
jobs=${JOBS:-8}

install_deps=${INSTALL_DEPS:-scripts/install-deps.sh}
$install_deps windows

make windows WINDOWS_BUILD="$windows_build" JOBS="$jobs" INSTALL_DEPS="$install_deps"
programs=$(cd "$windows_build/bin" && pwd)

echo "== DLLs the programs need"
allowed=" kernel32.dll msvcrt.dll "
for exe in kivra kivra-filter pelso1 pelso2; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$programs/$exe.exe" | awk '/DLL Name:/ { print $3 }')
  echo "$exe.exe:" $dlls
  for dll in $dlls; do
    lower=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
    if [[ $allowed != *" $lower "* ]]; then
      echo "$exe.exe needs $dll, which is no system DLL: link it statically" >&2
      exit 1
    fi
  done
done

cmake -S . -B "$test_build" -DCMAKE_BUILD_TYPE=Debug -DKIVRA_WERROR="${KIVRA_WERROR:-OFF}" >/dev/null
cmake --build "$test_build" -j "$jobs"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kivra-windows.XXXXXX")
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all
# No Mono or Gecko to offer: console programs need neither, and the offer
# would wait for an answer.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap stop_wine EXIT

echo "== a wine prefix of our own"
# The first start makes the prefix (several seconds); a limit, in case it
# ever waits for something it cannot have here. A wine without its 32-bit
# half (the usual case: no i386 packages) says it cannot open
# syswow64\rundll32.exe; the 64-bit programs do not need it.
timeout 300 wine wineboot --init </dev/null

echo "== whole-program tests against the Windows programs"
export KIVRA_TEST_WINDOWS_BUILD=$programs
export KIVRA_TEST_LAUNCHER=wine
# The whole-program suites; the unit tests have no Windows build to run. Now
# and then, on a loaded machine, wine fails to start a program at all ("Application
# could not be started ... ShellExecuteEx failed"): a test that fails is run
# once more, and a fault of the programs, which fails every time, still fails.
(cd "$test_build" && ctest --output-on-failure -j "$jobs" --repeat until-pass:2 \
  -R '^(KivraCli|Files/Golden|KivraFaults|KivraInterrupts|FilterCli|FilterFaults|Files/FilterGolden|PelsoCli|TerminalText|PipedText)\.') </dev/null
unset KIVRA_TEST_WINDOWS_BUILD KIVRA_TEST_LAUNCHER

echo "== the same output bytes from both builds"
tests/windows/compare_outputs.sh "$test_build/formatter/kivra" "$programs/kivra.exe" \
  "$test_build/idlists/pelso2" "$programs/pelso2.exe" "$scratch/compare"
