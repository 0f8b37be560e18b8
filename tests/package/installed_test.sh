#!/usr/bin/env bash
# Installs the programs the way a user would and tries what got installed:
#
#   installed_test.sh prefix BUILD_DIR VERSION   cmake --install into a scratch prefix
#   installed_test.sh deb BUILD_DIR VERSION [DEB]
#                                   unpacks DEB (by default a package made here
#                                   from BUILD_DIR with cpack) into a scratch root
#
# In both, the installed kivra formats a sample in a scratch folder, the
# installed kivra-filter formats it from standard input, and the installed
# pelso2 writes a list, compared byte for byte with what they must
# write; every installed man page is rendered with `man -l` (deb; also prefix
# when man is installed), which must succeed without a single warning.
# Exits 77 (skipped) when the deb check lacks dpkg-deb, man or, to make the
# package, dpkg-shlibdeps, and when the prefix check lacks man (after
# trying all the rest: only the pages are then left untried).
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
version=$3
deb=${4:-}

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case $mode in
  prefix)
    root=$scratch/prefix
    cmake --install "$build" --prefix "$root" >/dev/null
    ;;
  deb)
    command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
    command -v man >/dev/null || skip "man is not installed"
    if [ -z "$deb" ]; then
      # The package's dependencies are computed by dpkg-shlibdeps (dpkg-dev).
      command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is not installed"
      # A package of this build tree, made in the scratch folder.
      cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >/dev/null
      deb=$(ls "$scratch"/cpack/*.deb)
    fi
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = kivra-pelso ] || fail "Package is '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
    [ "$(field Section)" = devel ] || fail "Section is '$(field Section)'"
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
    [[ $(field Depends) == *libc6* ]] || fail "Depends is '$(field Depends)', computed without libc6"
    [ -n "$(field Description)" ] || fail "no Description"
    root=$scratch/root/usr
    dpkg-deb -x "$deb" "$scratch/root"
    ;;
  *) fail "unknown mode $mode" ;;
esac

[ -d "$root" ] || fail "nothing was installed"

# Exactly these files, wherever the prefix is.
expected_files="bin/kivra
bin/kivra-filter
bin/pelso1
bin/pelso2
share/doc/kivra-pelso/changelog.gz
share/doc/kivra-pelso/copyright
share/man/man1/kivra-filter.1.gz
share/man/man1/kivra.1.gz
share/man/man1/pelso1.1.gz
share/man/man1/pelso2.1.gz
share/man/ru/man1/kivra-filter.1.gz
share/man/ru/man1/kivra.1.gz
share/man/ru/man1/pelso1.1.gz
share/man/ru/man1/pelso2.1.gz"
actual_files=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual_files" != "$expected_files" ]; then
  diff <(echo "$expected_files") <(echo "$actual_files") >&2 || true
  fail "installed files differ from the list above"
fi
for program in kivra kivra-filter pelso1 pelso2; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
done

# kivra on a DOS source: CR LF lines, a Ctrl-Z with text after it, a trailing
# comment in code page 866 ("Привет"); braces kept on their line, 4 spaces.
work=$scratch/work
mkdir "$work"
printf 'int main(){if(x)y();\r\nreturn 0;} // \217\340\250\242\245\342\r\n\032#junk\r\n' > "$work/prog.cpp"
(cd "$work" && "$root/bin/kivra" -n2 -t4 prog.cpp) > "$work/console"
printf 'int main(){\r\n    if (x)\r\n        y();\r\n    return 0;\r\n}%43s// \217\340\250\242\245\342 \r\n' '' \
  > "$work/expected"
cmp "$work/expected" "$work/pro~.cpp" || fail "kivra's output differs from the expected bytes"
printf 'int main(){if(x)y();\r\nreturn 0;} // \217\340\250\242\245\342\r\n\032#junk\r\n' | cmp - "$work/prog.cpp" \
  || fail "kivra changed its source"
# The console speaks code page 866: converted, it must read as this Russian,
# the completion line followed by an empty line.
cat > "$work/expected_console" <<'EOT'
Форматизатор CPP-файлов. Лабораторная работа 2.
Автор: учебный проект, 2026 г.

Файл отформатирован!

EOT
iconv -f CP866 -t UTF-8 < "$work/console" | cmp - "$work/expected_console" \
  || fail "kivra's console text: $(iconv -f CP866 -t UTF-8 < "$work/console")"

# kivra-filter on the same source, from standard input: the same text on
# standard output, nothing on standard error; with LF line ends, LF ones.
"$root/bin/kivra-filter" -n2 -t4 < "$work/prog.cpp" > "$work/filtered" 2> "$work/filter_errors" \
  || fail "kivra-filter exited with status $?"
cmp "$work/expected" "$work/filtered" || fail "kivra-filter's output differs from kivra's"
[ ! -s "$work/filter_errors" ] || fail "kivra-filter wrote to standard error: $(cat "$work/filter_errors")"
tr -d '\r' < "$work/prog.cpp" | "$root/bin/kivra-filter" -n2 -t4 | cmp - <(tr -d '\r' < "$work/expected") \
  || fail "kivra-filter's output of an LF source is not kivra's with LF line ends"

(cd "$work" && "$root/bin/pelso2" 3 id ids.txt) > /dev/null
printf 'id000\r\nid001\r\nid002\r\n' | cmp - "$work/ids.txt" || fail "pelso2's list differs"
(cd "$work" && "$root/bin/pelso1" 5 random.txt) > /dev/null
[ "$(LC_ALL=C grep -c $'^[0-~]\\{1,32\\}\r$' "$work/random.txt")" = 5 ] || fail "pelso1 did not write 5 identifiers"
# Each program names the version of its package.
for program in kivra pelso1 pelso2; do
  shown=$("$root/bin/$program" --version | tail -n 1)
  [ "$shown" = "$program $version" ] || fail "$program --version ends in '$shown', not '$program $version'"
done

# Every page renders, in the language it is in, with no warning at all.
if command -v man >/dev/null; then
  for page in man1/kivra man1/kivra-filter man1/pelso1 man1/pelso2 ru/man1/kivra ru/man1/kivra-filter ru/man1/pelso1 \
    ru/man1/pelso2; do
    name=$(basename "$page")
    file=$root/share/man/$page.1.gz
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$work/warnings") \
      || fail "man -l $page failed: $(cat "$work/warnings")"
    [ ! -s "$work/warnings" ] || fail "man -l $page warns: $(cat "$work/warnings")"
    upper=$(echo "$name" | tr a-z A-Z)
    [[ $rendered == "$upper(1)"* ]] || fail "$page does not begin with its title: ${rendered:0:80}"
    [[ $rendered == *"kivra-pelso $version"* ]] || fail "$page does not name version $version"
    case $page in
      ru/*) [[ $rendered == *"ОПИСАНИЕ"* ]] || fail "$page has no Russian DESCRIPTION" ;;
      *) [[ $rendered == *"DESCRIPTION"* ]] || fail "$page has no DESCRIPTION" ;;
    esac
  done
else
  skip "man is not installed: files and programs are as expected, the pages were not rendered"
fi
echo "installed files, programs and man pages: all as expected ($mode)"
