#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its control data and contents, and runs
# the zeph unpacked from it, as a normal user when the test runs as root.
#   deb_package_test.sh BUILD_DIR SOURCE_DIR VERSION
# Exit code 77 (skipped) when the Debian packaging tools are missing.
set -euo pipefail
build=$1
source=$2
project_version=$3
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
fail() { echo "$*"; exit 1; }
cpack -G DEB -B "$scratch" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/zeph_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  grep -q "$library (>= " <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = zeph ] || fail "the package is not named zeph"
[ "$(dpkg-deb -f "$deb" Version)" = "$project_version" ] || fail "version: $(dpkg-deb -f "$deb" Version)"
dpkg-deb -I "$deb" postinst >/dev/null || fail "no postinst"
dpkg-deb -I "$deb" postrm >/dev/null || fail "no postrm"
# Read whole before grep: an early exit of `grep -q` would end the writer with SIGPIPE.
triggers=$(dpkg-deb -I "$deb" triggers)
grep -qx "activate-noawait ldconfig" <<<"$triggers" || fail "no ldconfig trigger"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/zeph ./usr/bin/zeph-check-patterns ./usr/share/man/man1/zeph.1.gz
  ./usr/share/man/man1/zeph-check-patterns.1.gz ./usr/share/man/man5/zeph-patterns.5.gz ./usr/share/doc/zeph/copyright
  ./usr/share/doc/zeph/changelog.gz ./usr/share/zeph/text-kinds.model)
for pattern in "$source"/data/patterns/*.pat; do
  expected+=("./usr/share/zeph/$(basename "$pattern")")
done
for file in "${expected[@]}"; do
  grep -qx -- "$file" <<<"$contents" || fail "$file is not in the package:"$'\n'"$contents"
done
[ -z "$(grep -E '\.pat$' <<<"$contents" | grep -v '^\./usr/share/zeph/')" ] ||
  fail "pattern files outside /usr/share/zeph"

# One package carries the program, the shared library with what building against it needs, and
# the Python package over it.
listing=$(dpkg-deb -c "$deb")
grep -q '\./usr/lib/libzeph\.so\.1 -> libzeph\.so\.1\.26$' <<<"$listing" ||
  fail "no link libzeph.so.1 to the library"
for file in ./usr/lib/libzeph.so.1.26 ./usr/include/zeph/zeph.h ./usr/lib/pkgconfig/zeph.pc \
  ./usr/lib/cmake/zeph/zephConfig.cmake ./usr/lib/python3/dist-packages/zeph/__init__.py \
  ./usr/lib/python3/dist-packages/zeph/dask.py; do
  grep -qx -- "$file" <<<"$contents" || fail "$file is not in the package:"$'\n'"$contents"
done
# The licence by its SPDX identifier, and no lintian error or warning.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/zeph/copyright)
grep -qx "License: Apache-2.0" <<<"$copyright" ||
  fail "the copyright file does not name the licence Apache-2.0"
if command -v lintian >/dev/null; then
  tags=$(lintian "$deb" 2>&1 | grep -E '^[EW]: ' || true)
  [ -z "$tags" ] || fail "lintian reports:"$'\n'"$tags"
else
  echo "lintian is missing (scripts/install-deps --package): its check skipped"
fi

# The unpacked tree is an installation under another prefix: its zeph must find its patterns.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
work=$scratch/work
mkdir -p "$work"
printf '%%PDF-1.4\n%%%%EOF\n' >"$work/doc.pdf"
run_as_user=()
[ "$(id -u)" -ne 0 ] || run_as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME=/nonexistent "${run_as_user[@]}" \
  "$root/usr/bin/zeph" '*' 2>&1) || fail "the packaged zeph failed: $output"
grep -qF "0 error(s), 0 warning(s)." <<<"$output" || fail "no clean compile in: $output"
grep -qF "doc.pdf               : PDF document" <<<"$output" || fail "no PDF line in: $output"

# A real installation by dpkg into a root of its own, its scripts run without chroot (they follow
# DPKG_ROOT), by root whose HOME is a hostile user's: their pattern file must not be compiled, and
# nothing may be written through their link to root's folder. Nor may root's own formats (from
# XDG_CONFIG_HOME) go into the datafile every user reads, or keep it from being made. It is made,
# so users read it instead of compiling, and removing the package removes it.
if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null; then
  echo "package $(basename "$deb") checked; installing it needs dpkg and root: skipped"
  exit 0
fi
installed=$scratch/installed
mkdir -p "$installed/var/lib/dpkg/info" "$installed/var/lib/dpkg/updates"
touch "$installed/var/lib/dpkg/status" "$installed/var/lib/dpkg/available"
hostile=$scratch/hostile
victim=$scratch/victim
mkdir -p "$hostile/.config/zeph" "$hostile/.cache" "$victim"
printf '[Evil]\nextension = .evl\n0:5 = "%%PDF-"\n' >"$hostile/.config/zeph/main.pat"
ln -s "$victim" "$hostile/.cache/zeph"
chown -hR 65534:65534 "$hostile"
mkdir -p "$scratch/root-config/zeph"
printf '[Root only]\nextension = .rot\n0:5 = "%%PDF-"\n' >"$scratch/root-config/zeph/main.pat"
touch "$scratch/planted"
dpkg_in_root() {
  HOME=$hostile XDG_CONFIG_HOME=$scratch/root-config dpkg --root="$installed" --force-script-chrootless --force-depends "$@" \
    >"$scratch/dpkg.log" 2>&1 || fail "dpkg $* failed: $(cat "$scratch/dpkg.log")"
}
dpkg_in_root -i "$deb"
shared=$installed/usr/share/zeph/zeph.ptt
[ -f "$shared" ] || fail "no shared datafile after installation: $(cat "$scratch/dpkg.log")"
[ "$(stat -c %a "$shared")" = 644 ] || fail "the shared datafile is $(stat -c %a "$shared")"
[ -z "$(ls -A "$victim")" ] || fail "written through the hostile link: $(ls -A "$victim")"
[ -z "$(find "$hostile" -newer "$scratch/planted")" ] || fail "the hostile home was written to"
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME=/nonexistent "${run_as_user[@]}" \
  "$installed/usr/bin/zeph" '*' 2>&1) || fail "the installed zeph failed: $output"
grep -qE "^Reading datafile\.\.\. [0-9]+ format\(s\)\.$" <<<"$output" ||
  fail "the shared datafile was not read: $output"
grep -qF "doc.pdf               : PDF document" <<<"$output" || fail "no PDF line in: $output"
# Debian's python3 reads the installed package, which finds its library beside it and the
# shared datafile beside the pattern files. A library built with a sanitizer cannot be loaded
# into it.
if ! grep -qE "^ZEPH_SANITIZE(_THREAD)?:BOOL=ON$" "$build/CMakeCache.txt"; then
  output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME=/nonexistent \
    PYTHONPATH="$installed/usr/lib/python3/dist-packages" "${run_as_user[@]}" /usr/bin/python3 -c \
    'import zeph; print(zeph.identify_path("doc.pdf").text)' 2>&1) ||
    fail "the installed Python package failed: $output"
  [ "$output" = "PDF document (.pdf)" ] || fail "the Python package gave: $output"
fi
# Root could write there, yet a run that finds the datafile up to date leaves the folder as it is.
before=$(ls -la --time-style=full-iso "$installed/usr/share/zeph"; md5sum "$shared")
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$scratch" "$installed/usr/bin/zeph" \
  -q doc.pdf 2>&1) || fail "the installed zeph failed for root: $output"
[ "$before" = "$(ls -la --time-style=full-iso "$installed/usr/share/zeph"; md5sum "$shared")" ] ||
  fail "a run as root changed the installed folder"
# The pattern lint is a user command that finds the installed files by itself.
output=$(cd / && "$installed/usr/bin/zeph-check-patterns" 2>&1) ||
  fail "zeph-check-patterns reports on the shipped files: $output"
dpkg_in_root -r zeph
[ ! -e "$installed/usr/share/zeph" ] || fail "left behind: $(ls -A "$installed/usr/share/zeph")"
echo "package $(basename "$deb") checked, installed and removed"
