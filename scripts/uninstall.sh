#!/usr/bin/env bash
# Removes what an install from a build tree put in place: the files CMake
# listed in that tree's install manifest, and the folders that this leaves
# empty (share/doc/kivra-pelso, share/man/ru/man1 where nothing else is
# there). The folders every prefix has (bin, share, share/man,
# share/man/man1, share/doc) stay, empty or not.
#
#   scripts/uninstall.sh MANIFEST PREFIX
#
# Every file in the manifest must lie under PREFIX: an install into another
# prefix is left alone, and the script says where it went.
set -euo pipefail

manifest=$1
prefix=${2%/}
# As `cmake --install --prefix` takes a relative prefix: from here.
[[ $prefix == /* ]] || prefix=$PWD/$prefix

if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest does not exist: nothing was installed from this build" >&2
  exit 1
fi

files=()
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [[ $file != "$prefix"/* ]]; then
    echo "uninstall: the last install from this build went elsewhere ($file), not into $prefix;" >&2
    echo "uninstall: name its prefix: make uninstall PREFIX=..." >&2
    exit 1
  fi
  files+=("$file")
done < "$manifest"

removed=0
for file in "${files[@]}"; do
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    removed=$((removed + 1))
  fi
done
kept=" $prefix $prefix/bin $prefix/share $prefix/share/man $prefix/share/man/man1 $prefix/share/doc "
for file in "${files[@]}"; do
  folder=$(dirname -- "$file")
  while [[ $kept != *" $folder "* && $folder == "$prefix"/* ]] && rmdir -- "$folder" 2>/dev/null; do
    folder=$(dirname -- "$folder")
  done
done
echo "uninstall: removed $removed of the ${#files[@]} files installed into $prefix"
