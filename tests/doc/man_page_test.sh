#!/usr/bin/env bash
# The man pages: groff and man find no problem in them, every switch the program's own usage text
# lists has an entry of its own in zeph.1, and the pattern-file example of zeph-patterns.5 works
# as it says.
#   man_page_test.sh MAN_PAGE ZEPH_BINARY VERSION
set -euo pipefail
page=$1
zeph=$2
version=$3
for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps"; exit 1; }
done

# Both pages and the package's changelog name the project's version, which is written only in
# CMakeLists.txt.
pages=$(dirname "$page")
patterns_page=$pages/zeph-patterns.5
for man in "$page" "$pages/zeph-check-patterns.1" "$patterns_page"; do
  grep -q "^\.TH .* \"zeph $version\" " "$man" || { echo "$man: .TH does not name zeph $version"; exit 1; }
done
grep -qF '"Zephyra version '"$version"'"' "$page" || { echo "$page: --version not quoted as $version"; exit 1; }
head -1 "$pages/../data/debian/changelog" | grep -qF "zeph ($version)" ||
  { echo "data/debian/changelog does not begin with version $version"; exit 1; }

for man in "$page" "$pages/zeph-check-patterns.1" "$patterns_page"; do
  warnings=$(groff -man -ww -z "$man" 2>&1) || { echo "$man: groff failed: $warnings"; exit 1; }
  [ -z "$warnings" ] || { echo "$man: groff reports:"; echo "$warnings"; exit 1; }
done

# man writes its rendering warnings (for instance a line it cannot fit) to standard error.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# The C locale is always there, so man has no locale to complain about.
# Runs in a command substitution: its complaints go to standard error, and its failure ends the test.
render() {
  LC_ALL=C MANWIDTH=80 man -l "$1" 2>"$errors" || { cat "$errors" >&2; echo "man -l $1 failed" >&2; exit 1; }
  problems=$(cat "$errors")
  [ -z "$problems" ] || { echo "man -l $1 reports:" >&2; echo "$problems" >&2; exit 1; }
}
rendered=$(render "$page")
patterns_rendered=$(render "$patterns_page")
for section in NAME SYNOPSIS DESCRIPTION FORMATS DIRECTIVES "CONTAINER REQUIREMENTS" ORDER \
  DIAGNOSTICS EXAMPLES "SEE ALSO"; do
  grep -qx "$section" <<<"$patterns_rendered" || { echo "zeph-patterns.5: section $section is missing"; exit 1; }
done
for section in NAME SYNOPSIS DESCRIPTION SWITCHES "OUTPUT FORMATS" FILES "PATTERN FILES" \
  "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -qx "$section" <<<"$rendered" || { echo "section $section is missing"; exit 1; }
done

# An entry begins a line of the SWITCHES section: "       /c     Toggle ..." or "       /dstring".
switches=$(sed -n '/^SWITCHES$/,/^OUTPUT FORMATS$/p' <<<"$rendered")
usage=$(cd / && "$zeph" /h)
listed=$(grep -oE '^    /[^ [<]+' <<<"$usage" | tr -d ' ')
[ -n "$listed" ] || { echo "no switch found in the usage text:"; echo "$usage"; exit 1; }
for switch in $listed /o /@ --help --version; do
  grep -qE "^       $(sed 's/[?]/[?]/g' <<<"$switch")" <<<"$switches" ||
    { echo "switch $switch has no entry in the man page"; exit 1; }
done
# Every long option the help lists has an entry in the OPTIONS section.
options=$(sed -n '/^OPTIONS$/,/^SWITCHES$/p' <<<"$rendered")
help=$(cd / && "$zeph" --help)
long_options=$(grep -oE '^ +(-[A-Za-z], )?--[a-z-]+' <<<"$help" | grep -oE -- '--[a-z-]+')
[ -n "$long_options" ] || { echo "no option found in the help:"; echo "$help"; exit 1; }
for option in $long_options; do
  grep -qE -- "^       (-[A-Za-z], )?(--[a-z-]+, )*$option([ ,=[]|\$)" <<<"$options" ||
    { echo "option $option has no entry in the man page"; exit 1; }
done
# The pattern-file example compiles cleanly and does what the text after it says.
example=$(sed -n '/^EXAMPLES$/,/^SEE ALSO$/p' <<<"$patterns_rendered" |
  awk '/^       A pattern file of four formats:$/ { inside = 1; next }
       inside && /^       [^ ]/ { exit }
       inside && /^              / { print substr($0, 15) }')
[ -n "$example" ] || { echo "no pattern-file example found"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -f "$errors"; rm -rf "$scratch"' EXIT
cp "$zeph" "$scratch/zeph"
printf '%s\n' "$example" >"$scratch/main.pat"
mkdir "$scratch/work"
printf 'SAR\032 no end' >"$scratch/work/cut.sar"
printf 'stx\000' >"$scratch/work/lower.stx"
printf 'S\000W\000T\000\000\000' >"$scratch/work/wide.swt"
output=$(cd "$scratch/work" && "$scratch/zeph" /nc /w12 '*' 2>&1) ||
  { echo "the man page's example fails:"; echo "$output"; exit 1; }
for line in "0 error(s), 0 warning(s)." "cut.sar     : Sample archive (.sar) (?)" \
  "lower.stx   : Sample text (.stx)" "wide.swt    : Sample wide text (.swt)"; do
  grep -qxF "$line" <<<"$output" || { echo "the man page's example: no \"$line\" in:"; \
    echo "$output"; exit 1; }
done
echo "man pages checked: ${#rendered} and ${#patterns_rendered} characters rendered"
