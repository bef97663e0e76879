#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed zeph as a normal user (with a
# temporary HOME) on a small directory: it must find its pattern files in PREFIX/share/zeph.
#   installed_layout_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
project_version=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$*"; exit 1; }
for file in bin/zeph bin/zeph-check-patterns share/man/man1/zeph.1.gz \
  share/man/man1/zeph-check-patterns.1.gz share/man/man5/zeph-patterns.5.gz \
  share/doc/zeph/copyright share/doc/zeph/changelog.gz share/zeph/text-kinds.model; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for pattern in "$source"/data/patterns/*.pat; do
  cmp -s "$pattern" "$prefix/share/zeph/$(basename "$pattern")" ||
    fail "$(basename "$pattern") is not installed in share/zeph"
done
[ -z "$(find "$prefix/bin" -name '*.pat')" ] || fail "pattern files are installed beside the program"
gzip -t "$prefix/share/man/man1/zeph.1.gz" || fail "the installed man page is not valid gzip"
# The pattern lint asks the zeph beside it about the pattern files installed with it.
output=$(cd / && env -i PATH=/nonexistent /usr/bin/python3 "$prefix/bin/zeph-check-patterns" 2>&1) ||
  fail "zeph-check-patterns reports on the installed files: $output"
grep -qE "^[0-9]+ formats read, 0 problem\(s\)$" <<<"$output" || fail "zeph-check-patterns said: $output"

# The directory to identify and the user's home. As root, the run drops to "nobody", for whom the
# installed directories are read-only, as they are for any user of a real installation.
work=$scratch/work
home=$scratch/home
mkdir -p "$work/sub" "$home"
printf 'GIF89a\001\000\001\000\000\000\000;' >"$work/picture.gif"
printf '\037\213\010\000\000\000\000\000\000\003' >"$work/sub/archive.gz"
printf 'plain text\n' >"$work/notes.txt"
run_as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$home"
  run_as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$prefix"
fi

# Every installed tree carries the datafile compiled from its pattern files: a user who cannot
# write there (a service account) reads it and compiles nothing, writing no cache; a run as root
# finds it up to date and leaves it as it is, although it could write there.
datafile=$prefix/share/zeph/zeph.ptt
[ -f "$datafile" ] || fail "no datafile was installed beside the pattern files"
before=$(stat -c '%y %s' "$datafile"; md5sum <"$datafile")
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" "${run_as_user[@]}" \
  "$prefix/bin/zeph" /r '*' 2>&1) || fail "the installed zeph failed: $output"
grep -qF "picture.gif           : GIF image (.gif)" <<<"$output" || fail "no result in: $output"
! grep -qF "Parsing patterns" <<<"$output" || fail "a user compiled beside an installed datafile"
[ ! -e "$home/.cache/zeph" ] || fail "a user wrote a cache beside an installed datafile"
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$scratch/root-home" "$prefix/bin/zeph" \
  -q -r . 2>&1) || fail "the installed zeph failed for its owner: $output"
[ "$before" = "$(stat -c '%y %s' "$datafile"; md5sum <"$datafile")" ] ||
  fail "a run rewrote the installed datafile although nothing changed"
# The rest checks the per-user cache, as for an installed tree without a datafile.
rm "$datafile"

# A private umask: the cached datafile must keep its privacy.
output=$(cd "$work" && umask 077 && env -i PATH=/usr/bin:/bin HOME="$home" "${run_as_user[@]}" \
  "$prefix/bin/zeph" /r '*' 2>&1) || fail "the installed zeph failed: $output"
expect() {
  grep -qF -- "$1" <<<"$output" || fail "expected \"$1\" in:"$'\n'"$output"
}
expect "Parsing patterns..."
expect "0 error(s), 0 warning(s)."
expect "picture.gif           : GIF image (.gif)"
expect "archive.gz            : gzip compressed data (.gz)"
expect "notes.txt             : Text file (UNIX format)"
# The user could not write into the installation.
[ ! -e "$prefix/share/zeph/zeph.ptt" ] || fail "a normal user wrote a datafile into share/zeph"

# The datafile went to the user's cache, and the next run reuses it instead of recompiling.
expect_not() {
  ! grep -qF -- "$1" <<<"$output" || fail "did not expect \"$1\" in:"$'\n'"$output"
}
expect_not "Can not create datafile"
cache=$home/.cache/zeph
[ "$(find "$cache" -name 'zeph-*.ptt' | wc -l)" -eq 1 ] || fail "no datafile in $cache"
[ "$(find "$cache" -name 'zeph-*.ptt' -perm 600 | wc -l)" -eq 1 ] ||
  fail "the cached datafile is not private: $(ls -l "$cache")"
run_zeph() {
  output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" "${run_as_user[@]}" \
    "$prefix/bin/zeph" "$@" 2>&1) || fail "the installed zeph failed: $output"
}
run_zeph /r '*'
expect_not "Parsing patterns"
expect "picture.gif           : GIF image (.gif)"

# XDG_CACHE_HOME on a shared path, where another user made the zeph directory and left a datafile
# under the name this user's would have: it is not read, and nothing is written there.
if [ "$(id -u)" -eq 0 ]; then
  shared_cache=$scratch/shared-cache
  mkdir -p "$shared_cache/zeph"
  chmod 1777 "$shared_cache"
  cp "$cache"/zeph-*.ptt "$shared_cache/zeph/"
  chown -R 12345:12345 "$shared_cache/zeph"
  output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CACHE_HOME="$shared_cache" \
    "${run_as_user[@]}" "$prefix/bin/zeph" '*.gif' 2>&1) || fail "the installed zeph failed: $output"
  expect "zeph: warning: ignoring cache directory \"$shared_cache/zeph/\": it is not owned by you or root, or others can write to it"
  expect "Parsing patterns..."
  expect "picture.gif           : GIF image (.gif)"
  [ "$(ls -A "$shared_cache/zeph" | wc -l)" -eq 1 ] || fail "written into another user's cache"
fi

# The user's own formats: compiled before the shipped set (so they win), their #include taken from
# their own directory, the datafile kept apart from the shipped-only one, a change picked up.
config=$home/.config/zeph
mkdir -p "$config"
cat >"$config/main.pat" <<'PATTERNS'
[My GIF]
extension = .mygif
0:6 = "GIF89a"
#include "more.pat"
PATTERNS
printf '[My sample]\nextension = .mys\n0:4 = "MYS1"\n' >"$config/more.pat"
printf 'MYS1 and more' >"$work/mine.mys"
touch -d '2020-01-01 00:00:00' "$config/main.pat" "$config/more.pat"
if [ "$(id -u)" -eq 0 ]; then chown -R 65534:65534 "$home" "$work"; fi
run_zeph '*'
expect "Parsing patterns..."
expect "0 error(s), 0 warning(s)."
expect "picture.gif           : My GIF (.mygif)"
expect "mine.mys              : My sample (.mys)"
expect_not "Can not create datafile"
[ "$(find "$cache" -name 'zeph-*.ptt' | wc -l)" -eq 2 ] || fail "the user's datafile is not in $cache"
run_zeph '*'
expect_not "Parsing patterns"
expect "mine.mys              : My sample (.mys)"
printf '[My sample, changed]\nextension = .mys\n0:4 = "MYS1"\n' >"$config/more.pat"
touch -d '2021-01-01 00:00:00' "$config/more.pat"
run_zeph '*'
expect "Parsing patterns..."
expect "mine.mys              : My sample, changed (.mys)"
# Diagnostics name the user's file by its path.
printf '[Broken]\n0:2 = 41\n' >"$config/more.pat"
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" "${run_as_user[@]}" \
  "$prefix/bin/zeph" '*' 2>&1) && fail "a broken pattern file of the user's did not fail"
expect "$config/more.pat(2): error:"
# XDG_CONFIG_HOME and XDG_CACHE_HOME move both places.
rm "$config/more.pat"
mkdir -p "$scratch/xdg-config/zeph" "$scratch/xdg-cache"
printf '[Elsewhere]\nextension = .mys\n0:4 = "MYS1"\n' >"$scratch/xdg-config/zeph/main.pat"
if [ "$(id -u)" -eq 0 ]; then chown -R 65534:65534 "$scratch/xdg-config" "$scratch/xdg-cache"; fi
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$scratch/xdg-config" \
  XDG_CACHE_HOME="$scratch/xdg-cache" "${run_as_user[@]}" "$prefix/bin/zeph" 'mine.mys' 2>&1) ||
  fail "zeph with XDG directories failed: $output"
expect "mine.mys              : Elsewhere (.mys)"
[ "$(find "$scratch/xdg-cache/zeph" -name 'zeph-*.ptt' | wc -l)" -eq 1 ] ||
  fail "no datafile in XDG_CACHE_HOME"

version=$("${run_as_user[@]}" "$prefix/bin/zeph" --version)
[ "$version" = "Zephyra version $project_version" ] || fail "--version printed: $version"
echo "installed layout checked in $prefix"
