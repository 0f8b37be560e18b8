#!/usr/bin/env bash
# Installs what a task needs and the machine lacks, as Debian packages.
#
#   scripts/install-deps.sh GROUP...
#
#   build    CMake, g++, make, iconv          building the programs, `make run`
#   test     GoogleTest, python3, the locale sources for localedef, and what
#            the man page and package tests run: mandoc, groff, man-db,
#            dpkg-dev, gzip
#                                             `make test`, `make compile-check`
#   clang    clang, its sanitizer and libFuzzer runtimes
#                                             `make fuzz`, the clang build in CI
#   package  dpkg-dev, lintian, man-db, groff, mandoc, gzip
#                                             `make package`, the package checks
#   bench    Google Benchmark                 `make bench`
#   windows-build  the MinGW-w64 cross compiler `make windows`
#   windows  that and wine (64-bit)           `make windows-test`
#   ci       all of build, test, clang, package and windows
#
# Everything is looked for first; when nothing is missing the script only
# checks, so it is quick (no apt-get update). Missing packages are installed
# with apt-get as root, with sudo apt-get otherwise; where neither can be
# done, the script names the packages and fails.
set -euo pipefail

missing=()

# need PACKAGE COMMAND: the package is wanted unless COMMAND is on the PATH.
need() { command -v "$2" >/dev/null 2>&1 || missing+=("$1"); }
# need_file PACKAGE FILE: the package is wanted unless FILE exists.
need_file() { [ -e "$2" ] || missing+=("$1"); }

# clang's libFuzzer and sanitizer runtimes come in a package of their own.
need_clang_runtime() {
  local runtime
  if command -v clang++ >/dev/null 2>&1; then
    runtime=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)
    [ -f "$runtime" ] && return
  fi
  missing+=(libclang-rt-dev)
}

group() {
  case $1 in
    build)
      need cmake cmake
      need g++ g++
      need gcc gcc
      need make make
      need libc-bin iconv
      ;;
    test)
      need_file libgtest-dev /usr/include/gtest/gtest.h
      need python3 python3
      # The terminal tests make Russian locales of 8-bit character sets
      # with localedef, from the definitions and character maps here.
      need libc-bin localedef
      need_file locales /usr/share/i18n/locales/ru_RU
      need_file locales /usr/share/i18n/charmaps/KOI8-R.gz
      # The man page lint and the install tests (tests/package): without
      # these they could only be skipped.
      need mandoc mandoc
      need groff-base groff
      need man-db man
      need dpkg-dev dpkg-shlibdeps
      need gzip gzip
      ;;
    clang)
      need clang clang++
      need_clang_runtime
      ;;
    package)
      need dpkg-dev dpkg-shlibdeps
      need lintian lintian
      need man-db man
      need groff-base groff
      need mandoc mandoc
      need gzip gzip
      ;;
    bench)
      need_file libbenchmark-dev /usr/include/benchmark/benchmark.h
      ;;
    windows-build)
      group build
      # The POSIX-threads flavour; it brings the MinGW binutils (objdump) along.
      need g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix
      ;;
    windows)
      group windows-build
      need wine wine
      # The programs are 64-bit: wine's 64-bit loader, which the `wine`
      # package alone does not promise (the 32-bit one satisfies it).
      need_file wine64 /usr/lib/wine/wine64
      ;;
    ci)
      group build
      group test
      group clang
      group package
      group windows
      ;;
    *)
      echo "install-deps.sh: no group '$1' (groups: build test clang package bench windows-build windows ci)" >&2
      exit 2
      ;;
  esac
}

[ $# -gt 0 ] || { echo "usage: scripts/install-deps.sh GROUP..." >&2; exit 2; }
for name in "$@"; do group "$name"; done
[ ${#missing[@]} -eq 0 ] && exit 0

# One name once, in the order first asked for.
packages=$(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++' | tr '\n' ' ')
packages=${packages% }

cannot() {
  echo "Missing: $packages" >&2
  echo "$1 Install these packages and run again." >&2
  exit 1
}

command -v apt-get >/dev/null 2>&1 || cannot "There is no apt-get here."
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  # sudo may ask for a password, which needs a terminal.
  if sudo -n true 2>/dev/null || [ -t 0 ]; then
    as_root=(sudo)
  else
    cannot "sudo needs a password and there is no terminal to ask it on."
  fi
else
  cannot "This is not root and there is no sudo."
fi

echo "Installing: $packages"
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq)
"${apt[@]}" update </dev/null
# shellcheck disable=SC2086  # one word per package
"${apt[@]}" install -y --no-install-recommends $packages </dev/null
