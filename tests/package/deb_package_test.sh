#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its control data and contents, and runs
# the zeph unpacked from it, as a normal user when the test runs as root.
#   deb_package_test.sh BUILD_DIR SOURCE_DIR
# Exit code 77 (skipped) when the Debian packaging tools are missing.
set -euo pipefail
build=$1
source=$2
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
[ "$(dpkg-deb -f "$deb" Version)" = 1.26 ] || fail "version: $(dpkg-deb -f "$deb" Version)"
dpkg-deb -I "$deb" postinst >/dev/null || fail "no postinst"
dpkg-deb -I "$deb" postrm >/dev/null || fail "no postrm"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/zeph ./usr/share/man/man1/zeph.1.gz ./usr/share/doc/zeph/copyright)
for pattern in "$source"/data/patterns/*.pat; do
  expected+=("./usr/share/zeph/$(basename "$pattern")")
done
for file in "${expected[@]}"; do
  grep -qx -- "$file" <<<"$contents" || fail "$file is not in the package:"$'\n'"$contents"
done
[ -z "$(grep -E '\.pat$' <<<"$contents" | grep -v '^\./usr/share/zeph/')" ] ||
  fail "pattern files outside /usr/share/zeph"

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
echo "package $(basename "$deb") checked"
