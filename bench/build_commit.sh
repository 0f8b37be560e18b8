#!/usr/bin/env bash
# Builds kivra as an earlier commit had it and prints the program's path:
#
#   bench/build_commit.sh COMMIT WORK_DIR
#
# The commit is checked out in a scratch work tree under WORK_DIR (git worktree
# add --detach), built in Release like `make all`, and the work tree and its
# build are removed again; only WORK_DIR/kivra-HASH stays, and a later call for
# the same commit reuses it. JOBS sets the parallel compile jobs (default 8).
# Build messages go to WORK_DIR/build-HASH.log; on failure the script says so
# on standard error and exits with status 1.
set -euo pipefail

commit=${1:?usage: bench/build_commit.sh COMMIT WORK_DIR}
work=${2:?usage: bench/build_commit.sh COMMIT WORK_DIR}
jobs=${JOBS:-8}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

fail() { echo "build of $commit: $*" >&2; exit 1; }
hash=$(git -C "$root" rev-parse --verify --quiet "$commit^{commit}") || fail "no such commit in $root"
mkdir -p "$work"
work=$(cd "$work" && pwd)
program=$work/kivra-$hash
if [ -x "$program" ]; then
  echo "$program"
  exit 0
fi

tree=$work/src-$hash
build=$work/build-$hash
log=$work/build-$hash.log
cleanUp() {
  git -C "$root" worktree remove --force "$tree" > /dev/null 2>&1 || rm -rf "$tree"
  git -C "$root" worktree prune
  rm -rf "$build"
}
trap cleanUp EXIT
cleanUp
git -C "$root" worktree add --detach "$tree" "$hash" > "$log" 2>&1 || fail "git worktree add failed (see $log)"
{
  cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF &&
    cmake --build "$build" -j "$jobs" --target kivra
} >> "$log" 2>&1 < /dev/null || fail "the build failed (see $log)"
cp "$build/formatter/kivra" "$program.part"
mv "$program.part" "$program"
echo "$program"
