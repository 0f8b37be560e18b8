#!/usr/bin/env bash
# `make uninstall` after an install into a scratch prefix: every file the
# install put there goes, and so does the package's own doc folder; what
# was there before stays. An uninstall naming another prefix removes
# nothing and fails.
#
#   uninstall_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$1
build=$(cd "$2" && pwd)

fail() { echo "FAILED: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

# Files of other programs, in the folders the install shares with them.
mkdir -p "$prefix/bin" "$prefix/share/man/man1" "$prefix/share/doc/other"
touch "$prefix/bin/other" "$prefix/share/man/man1/other.1.gz" "$prefix/share/doc/other/copyright"
before=$(cd "$prefix" && find . | LC_ALL=C sort)

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/kivra" ] || fail "the install put no bin/kivra in place"
# make uninstall reads the manifest of BUILD/release, as `make install` leaves it.
mkdir -p "$scratch/build/release"
cp "$build/install_manifest.txt" "$scratch/build/release/"
uninstall() { make -s -C "$source_dir" uninstall BUILD="$scratch/build" INSTALL_DEPS=: PREFIX="$1"; }

uninstall "$scratch/elsewhere" >"$scratch/out" 2>&1 && fail "an uninstall from another prefix succeeded: $(cat "$scratch/out")"
[ -x "$prefix/bin/kivra" ] || fail "an uninstall from another prefix removed bin/kivra"

uninstall "$prefix" >"$scratch/out" 2>&1 || fail "make uninstall failed: $(cat "$scratch/out")"
after=$(cd "$prefix" && find . | LC_ALL=C sort)
if [ "$after" != "$before" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "after make uninstall the prefix holds other paths than before the install"
fi
echo "make uninstall: the prefix is as it was before the install"
