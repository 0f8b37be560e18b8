#!/usr/bin/env bash
# Installs what the Windows build and its tests need and the machine lacks,
# as Debian packages.
#
#   tests/windows/install-deps.sh build   the MinGW-w64 cross compiler (`make windows`)
#   tests/windows/install-deps.sh test    that and wine, to run the .exe files
#
# When nothing is missing the script only looks (no apt-get update). Missing
# packages are installed with apt-get as root, with sudo apt-get otherwise;
# where neither can be done, the script names the packages and fails.
set -euo pipefail

missing=()
need() { command -v "$2" >/dev/null 2>&1 || missing+=("$1"); }
need_file() { [ -e "$2" ] || missing+=("$1"); }

case ${1:-} in
  build | test)
    # The POSIX-threads flavour; it brings the MinGW binutils (objdump) along.
    need g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix
    need cmake cmake
    need make make
    ;;&
  test)
    need wine wine
    # The programs are 64-bit: wine's 64-bit loader, which the `wine` package
    # alone does not promise (it is content with the 32-bit one).
    need_file wine64 /usr/lib/wine/wine64
    ;;
  build) ;;
  *)
    echo "usage: tests/windows/install-deps.sh build|test" >&2
    exit 2
    ;;
esac
[ ${#missing[@]} -eq 0 ] && exit 0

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
# Without the recommended packages wine leaves out its graphics, sound and
# fonts, which console programs never use.
# shellcheck disable=SC2086  # one word per package
"${apt[@]}" install -y --no-install-recommends $packages </dev/null
