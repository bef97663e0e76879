#!/usr/bin/env bash
# The C library as its users get it: installed into a temporary prefix, a C program compiled with
# the flags pkg-config gives and a CMake project that finds the package, both run against the
# installed header and library, not the build tree; and the library exports zeph_* alone.
#   installed_c_api_test.sh BUILD_DIR SOURCE_DIR [EXTRA_C_FLAGS]
set -euo pipefail
build=$1
source=$2
extra=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

library=$(find "$prefix" -name 'libzeph.so.*.*' | head -n 1)
pc=$(find "$prefix" -name zeph.pc | head -n 1)
[ -n "$library" ] && [ -n "$pc" ] || { echo "library or zeph.pc not installed"; exit 1; }
[ -f "$prefix/include/zeph/zeph.h" ] || { echo "header not installed"; exit 1; }
soname=$(readelf -d "$library" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = libzeph.so.1 ] || { echo "soname is '$soname'"; exit 1; }
# Besides the functions, only the symbol version's own name.
foreign=$(nm -D --defined-only "$library" | awk '{print $3}' | grep -v '^zeph_' |
  grep -vx 'ZEPH_1\.[0-9]*' || true)
[ -z "$foreign" ] || { echo "exported besides zeph_*:"; echo "$foreign"; exit 1; }
# Every function is exported at its symbol version, and every function the header declares is
# exported: one missing from libzeph.map would be local, and fail only a program that calls it.
unversioned=$(readelf --dyn-syms --wide "$library" | awk '$7 != "UND" && $8 ~ /^zeph_/' |
  grep -v '@@ZEPH_1\.[0-9]*$' || true)
[ -z "$unversioned" ] || { echo "exported without a version:"; echo "$unversioned"; exit 1; }
declared=$(grep -o 'ZEPH_API [^(]*(' "$prefix/include/zeph/zeph.h" | grep -o 'zeph_[a-z0-9_]*(' |
  tr -d '(' | sort)
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | sort)
undeclared=$(comm -23 <(echo "$declared") <(echo "$exported"))
[ -z "$undeclared" ] || { echo "declared but not exported:"; echo "$undeclared"; exit 1; }
[ -f "$prefix/include/zeph/zeph_version.h" ] || { echo "version header not installed"; exit 1; }

export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(dirname "$library")
# shellcheck disable=SC2046,SC2086
cc -std=c99 -Wall -Werror $extra -o "$work/program" "$source/tests/capi/installed_program.c" \
  $(pkg-config --cflags --libs zeph) -Wl,-rpath,"$libdir"
if ldd "$work/program" | grep -q "$build"; then
  echo "the program links the build tree"
  exit 1
fi

cd "$work"
printf '%%PDF-1.4\nbody\n%%%%EOF\n' >report.pdf
printf 'plain words\n' >notes.txt
"$work/program" "$prefix/share/zeph" report.pdf notes.txt absent >out.txt
cat out.txt
expected="version 1.26
report.pdf: identified: PDF document (.pdf)
notes.txt: identified: Text file (UNIX format)
absent: cannot open: ! can not open file !
error: No such file or directory
buffer: PDF document"
diff <(tail -n +2 out.txt) <(tail -n +2 <<<"$expected") || { echo "unexpected output"; exit 1; }
head -n 1 out.txt | grep -Eq '^version 1\.26, [0-9]+ formats$'

# The default pattern directory is the installed one, found from the library's own place.
cat >default.c <<'C'
#include <stdio.h>
#include <zeph/zeph.h>
int main(void) {
  zeph_options* options = NULL;
  zeph_options_new(&options);
  zeph_options_set_cache_directory(options, "");
  zeph_identifier* identifier = NULL;
  if (zeph_identifier_new(options, &identifier) != ZEPH_OK) {
    printf("%s\n", zeph_last_error());
    return 1;
  }
  zeph_options_free(options);
  zeph_identifier_free(identifier);
  return 0;
}
C
# shellcheck disable=SC2046,SC2086
cc $extra -o default default.c $(pkg-config --cflags --libs zeph) -Wl,-rpath,"$libdir"
./default

# A CMake project finds the package and links zeph::zeph.
mkdir consumer
cp "$source/tests/capi/installed_program.c" consumer/
cat >consumer/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(zeph 1 REQUIRED)
add_executable(consumer installed_program.c)
target_link_libraries(consumer PRIVATE zeph::zeph)
CMAKE
cmake -S consumer -B consumer/build -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$extra" \
  -DCMAKE_BUILD_RPATH="$libdir" >/dev/null
cmake --build consumer/build >/dev/null
consumer/build/consumer "$prefix/share/zeph" report.pdf | grep -q 'report.pdf: identified: PDF'
echo "installed C library: ok"
