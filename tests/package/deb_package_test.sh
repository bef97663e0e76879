#!/usr/bin/env bash
# The Debian packages as Debian splits them: zeph (the program), libzeph1 (the library and its
# pattern files), libzeph-dev and python3-zeph. Checks their control data, contents, symbols and
# lintian's verdict, runs the zeph unpacked from them, then installs the four with dpkg into a
# root of its own, uses each (a C program built with pkg-config and with CMake, run against
# libzeph1 alone; the Python package), removes and purges them, and finds nothing left behind.
#   deb_package_test.sh BUILD_DIR SOURCE_DIR VERSION
# The packages are made from BUILD_DIR by cpack, or are those ZEPH_TEST_DEBS names (the paths
# scripts/package printed, built with Debian's flags). Exit code 77 (skipped) when the Debian
# packaging tools are missing.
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
if [ -n "${ZEPH_TEST_DEBS:-}" ]; then
  mapfile -t debs <<<"$ZEPH_TEST_DEBS"
  hardened=1
else
  cpack -G DEB -B "$scratch" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
  debs=("$scratch"/*.deb)
  hardened=0
fi
declare -A deb
for file in "${debs[@]}"; do
  deb[$(dpkg-deb -f "$file" Package)]=$file
  [ "$(dpkg-deb -f "$file" Version)" = "$project_version" ] ||
    fail "$file: version $(dpkg-deb -f "$file" Version)"
done
[ "$(printf '%s\n' "${!deb[@]}" | sort | tr '\n' ' ')" = "libzeph-dev libzeph1 python3-zeph zeph " ] ||
  fail "packages made: ${!deb[*]}"

contents() { dpkg-deb -c "$1" | awk '{print $6}'; }
listing() { dpkg-deb -c "$1"; }
triplet=$(contents "${deb[libzeph1]}" | sed -n 's|^\./usr/lib/\([^/]*\)/libzeph\.so\.1\..*|\1|p')
[ -n "$triplet" ] || fail "libzeph1 has no library in a multiarch directory: $(contents "${deb[libzeph1]}")"
libdir=/usr/lib/$triplet

# What each package holds; no file is in two of them, nor outside the places Debian's policy gives.
expect() {
  local package=$1
  shift
  local held
  held=$(contents "${deb[$package]}")
  for file in "$@"; do
    grep -qx -- ".$file" <<<"$held" || fail "$file is not in $package:"$'\n'"$held"
  done
  for file in copyright changelog.gz; do
    grep -qx -- "./usr/share/doc/$package/$file" <<<"$held" || fail "$package has no $file"
  done
  ! grep -q 'lintian/overrides' <<<"$held" || fail "$package carries lintian overrides"
}
patterns=()
for pattern in "$source"/data/patterns/*.pat; do patterns+=("/usr/share/zeph/$(basename "$pattern")"); done
expect zeph /usr/bin/zeph /usr/bin/zeph-check-patterns /usr/share/man/man1/zeph.1.gz \
  /usr/share/man/man1/zeph-check-patterns.1.gz /usr/share/man/man5/zeph-patterns.5.gz
expect libzeph1 "$libdir/libzeph.so.$project_version" "${patterns[@]}" /usr/share/zeph/text-kinds.model
expect libzeph-dev /usr/include/zeph/zeph.h /usr/include/zeph/zeph_version.h \
  "$libdir/pkgconfig/zeph.pc" "$libdir/cmake/zeph/zephConfig.cmake"
expect python3-zeph /usr/lib/python3/dist-packages/zeph/__init__.py \
  /usr/lib/python3/dist-packages/zeph/dask.py /usr/lib/python3/dist-packages/zeph/py.typed \
  "/usr/lib/python3/dist-packages/zeph-$project_version.dist-info/METADATA"
grep -q "\./usr/lib/$triplet/libzeph\.so\.1 -> libzeph\.so\.$project_version\$" \
  <<<"$(listing "${deb[libzeph1]}")" || fail "libzeph1 has no link libzeph.so.1"
grep -q "\./usr/lib/$triplet/libzeph\.so -> libzeph\.so\.1\$" <<<"$(listing "${deb[libzeph-dev]}")" ||
  fail "libzeph-dev has no link libzeph.so"
[ -z "$(for file in "${debs[@]}"; do contents "$file" | grep -v '/$'; done | sort | uniq -d)" ] ||
  fail "files in two packages"

# Control data: the program's and the library's shared-library dependencies, the exact library
# version for what is built with it, maintainer scripts where there is something to do.
for package in zeph libzeph1; do
  depends=$(dpkg-deb -f "${deb[$package]}" Depends)
  for library in libc6 libstdc++6; do
    grep -q "$library (>= " <<<"$depends" || fail "$package Depends lacks $library: $depends"
  done
done
for package in zeph libzeph-dev python3-zeph; do
  dpkg-deb -f "${deb[$package]}" Depends | grep -qF "libzeph1 (= $project_version)" ||
    fail "$package does not depend on libzeph1 of its version"
done
for script in zeph:postinst zeph:postrm libzeph1:postrm libzeph1:triggers libzeph1:symbols \
  libzeph1:shlibs python3-zeph:postinst python3-zeph:prerm; do
  dpkg-deb -I "${deb[${script%%:*}]}" "${script#*:}" >/dev/null || fail "no $script"
done
# Read whole before grep: an early exit of `grep -q` would end the writer with SIGPIPE.
triggers=$(dpkg-deb -I "${deb[libzeph1]}" triggers)
grep -qx "activate-noawait ldconfig" <<<"$triggers" || fail "no ldconfig trigger"
# The symbols file lists what the library exports, each at its symbol version.
dpkg-deb -x "${deb[libzeph1]}" "$scratch/library"
# (nm names the version node itself without its version.)
exported=$(nm -D --defined-only "$scratch/library$libdir/libzeph.so.1" | awk '{print $3}' |
  sed 's/@@/@/; s/^\(ZEPH_[0-9.]*\)$/\1@\1/' | sort)
listed=$(dpkg-deb -I "${deb[libzeph1]}" symbols | awk '/^ /{print $1}' | sort)
[ "$exported" = "$listed" ] ||
  fail "symbols file and exports differ:"$'\n'"$(diff <(echo "$listed") <(echo "$exported"))"
copyright=$(dpkg-deb --fsys-tarfile "${deb[zeph]}" | tar -xO ./usr/share/doc/zeph/copyright)
grep -qx "License: Apache-2.0" <<<"$copyright" ||
  fail "the copyright file does not name the licence Apache-2.0"

# lintian, pedantic and with its informational tags: nothing but the tags explained here, each
# as "package: tag". Without Debian's flags (packages made from a test build) the hardening tags
# are expected too.
if command -v lintian >/dev/null; then
  explained=(
    # cpack strips binaries as strip(1) does, which keeps the compiler's .comment section that
    # Debian's own tools remove: a few hundred bytes of version strings.
    "[a-z0-9-]+: binary-has-unneeded-section"
    # The library is built with _FORTIFY_SOURCE, but its reads and copies take sizes known only
    # at run time, which no fortified function can check: none of its calls becomes a _chk one.
    "libzeph1: hardening-no-fortify-functions"
  )
  ((hardened)) || explained+=("[a-z0-9-]+: hardening-no-bindnow"
    "[a-z0-9-]+: hardening-no-fortify-functions")
  tags=$(lintian --pedantic --display-info "${debs[@]}" 2>&1 | grep -E '^[EWIPXO]: ' || true)
  unexplained=$(grep -vE "^[A-Z]: ($(
    IFS='|'
    echo "${explained[*]}"
  ))( |$)" <<<"$tags" || true)
  [ -z "$unexplained" ] || fail "lintian reports:"$'\n'"$unexplained"
else
  echo "lintian is missing (scripts/install-deps): its check skipped"
fi

# The unpacked tree is an installation under another prefix: its zeph must find its patterns.
root=$scratch/root
for file in "${debs[@]}"; do dpkg-deb -x "$file" "$root"; done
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
# nothing may be written through their link to root's directory. Nor may root's own formats (from
# XDG_CONFIG_HOME) go into the datafile every user reads, or keep it from being made. It is made,
# so users read it instead of compiling, and removing the packages removes it.
if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null; then
  echo "packages checked; installing them needs dpkg and root: skipped"
  exit 0
fi
installed=$scratch/installed
mkdir -p "$installed/var/lib/dpkg/info" "$installed/var/lib/dpkg/updates"
touch "$installed/var/lib/dpkg/status" "$installed/var/lib/dpkg/available"
before=$(cd "$installed" && find . | sort)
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
dpkg_in_root -i "${deb[libzeph1]}" "${deb[zeph]}" "${deb[libzeph-dev]}" "${deb[python3-zeph]}"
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
# Root could write there, yet a run that finds the datafile up to date leaves the directory as it is.
unchanged=$(ls -la --time-style=full-iso "$installed/usr/share/zeph"; md5sum "$shared")
output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$scratch" "$installed/usr/bin/zeph" \
  -q doc.pdf 2>&1) || fail "the installed zeph failed for root: $output"
[ "$unchanged" = "$(ls -la --time-style=full-iso "$installed/usr/share/zeph"; md5sum "$shared")" ] ||
  fail "a run as root changed the installed directory"
# The pattern lint is a user command that finds the installed files by itself.
output=$(cd / && "$installed/usr/bin/zeph-check-patterns" 2>&1) ||
  fail "zeph-check-patterns reports on the shipped files: $output"

# A library built with a sanitizer cannot be loaded by Debian's python3 or by a plain program.
if ! grep -qE "^ZEPH_SANITIZE(_THREAD)?:BOOL=ON$" "$build/CMakeCache.txt" || ((hardened)); then
  # pkg-config gives nothing for /usr, whose directories the compiler searches anyway; through the
  # root's sysroot it names the root's directories.
  pc=$installed$libdir/pkgconfig
  [ -z "$(PKG_CONFIG_LIBDIR=$pc pkg-config --cflags zeph)" ] ||
    fail "pkg-config --cflags gives: $(PKG_CONFIG_LIBDIR=$pc pkg-config --cflags zeph)"
  flags=$(PKG_CONFIG_LIBDIR=$pc PKG_CONFIG_SYSROOT_DIR=$installed PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
    PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config --cflags --libs zeph)
  # shellcheck disable=SC2086
  cc -std=c99 -Wall -Werror -o "$scratch/with-pkg-config" "$source/tests/capi/installed_program.c" \
    $flags
  mkdir "$scratch/consumer"
  cp "$source/tests/capi/installed_program.c" "$scratch/consumer/"
  cat >"$scratch/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(zeph 1 REQUIRED)
add_executable(consumer installed_program.c)
target_link_libraries(consumer PRIVATE zeph::zeph)
CMAKE
  cmake -S "$scratch/consumer" -B "$scratch/consumer/build" -DCMAKE_PREFIX_PATH="$installed/usr" \
    >"$scratch/cmake.log" 2>&1 || fail "CMake found no zeph package: $(cat "$scratch/cmake.log")"
  cmake --build "$scratch/consumer/build" >>"$scratch/cmake.log" 2>&1 ||
    fail "the CMake project did not build: $(cat "$scratch/cmake.log")"
  # Both run against libzeph1 alone, with the development package gone.
  dpkg_in_root -r libzeph-dev
  [ ! -e "$installed/usr/include/zeph" ] || fail "libzeph-dev left its headers"
  for program in "$scratch/with-pkg-config" "$scratch/consumer/build/consumer"; do
    output=$(cd "$work" && LD_LIBRARY_PATH=$installed$libdir "$program" "$installed/usr/share/zeph" \
      doc.pdf 2>&1) || fail "$program failed: $output"
    grep -qx "doc.pdf: identified: PDF document (.pdf)" <<<"$output" || fail "$program said: $output"
    loaded=$(LD_LIBRARY_PATH=$installed$libdir ldd "$program")
    grep -qF "$installed$libdir/libzeph.so.1" <<<"$loaded" || fail "$program loads: $loaded"
  done
  # Debian's python3 reads the installed package, which finds its library beside it and the
  # shared datafile beside the pattern files; root's import leaves bytecode the removal must take.
  for as in setpriv env; do
    [ "$as" = setpriv ] && as=("${run_as_user[@]}") || as=()
    output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME=/nonexistent \
      PYTHONPATH="$installed/usr/lib/python3/dist-packages" "${as[@]}" /usr/bin/python3 -c \
      'import zeph; print(zeph.identify_path("doc.pdf").text, zeph.__version__)' 2>&1) ||
      fail "the installed Python package failed: $output"
    [ "$output" = "PDF document (.pdf) $project_version" ] || fail "the Python package gave: $output"
  done
fi

dpkg_in_root -r python3-zeph zeph
[ ! -e "$shared" ] || fail "removing zeph left the datafile"
dpkg_in_root -r libzeph1
[ ! -e "$installed/usr/share/zeph" ] || fail "left behind: $(ls -A "$installed/usr/share/zeph")"
dpkg_in_root -P zeph libzeph1 libzeph-dev python3-zeph
after=$(cd "$installed" && find . -path ./var/lib/dpkg -prune -o -print | sort)
left=$(comm -13 <(echo "$before") <(echo "$after") | grep -v '^\./var/lib/dpkg' || true)
# dpkg keeps the directories it made for the packages' files when they are empty; nothing else may stay.
files_left=$(cd "$installed" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$files_left" ] || fail "purging left files behind:"$'\n'"$files_left"
[ -z "$(grep -E 'zeph|__pycache__' <<<"$left")" ] || fail "purging left behind:"$'\n'"$left"
echo "packages ${!deb[*]} checked, installed, used, removed and purged"
