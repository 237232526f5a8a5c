#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack into a scratch folder, checks its name and
# control fields, unpacks it with dpkg -x and runs the programs it installed.
# Usage: package_test.sh BUILD_DIRECTORY VERSION
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korbot-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAILED: cpack" >&2
  exit 1
fi
package=$scratch/out/korbot-setup_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$package" ]; then
  echo "FAILED: no $(basename "$package"); cpack made: $(ls "$scratch/out")" >&2
  exit 1
fi

field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = korbot-setup ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Recommends)" = dosbox ] || fail "Recommends is '$(field Recommends)'"
# Each field is read whole first: a grep -q or head that stops reading early would end dpkg-deb
# with SIGPIPE, and pipefail would count that as a failed check.
depends=$(field Depends)
description=$(field Description)
# Worked out by dpkg-shlibdeps from the programs: the C and C++ libraries at least.
for library in libc6 libstdc++6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: '$depends'"
done
[[ ${description%%$'\n'*} == *KOR-BOT* ]] || fail "the summary does not name KOR-BOT"
lines=$(wc -l <<<"$description")
[ "$lines" -gt 3 ] || fail "the description is only $lines lines"

dpkg -x "$package" "$scratch/root"
root=$scratch/root/usr
for file in bin/korbot-setup bin/korbot-grpunpak share/man/man1/korbot-setup.1.gz \
            share/man/man1/korbot-grpunpak.1.gz share/doc/korbot-setup/README.md \
            share/doc/korbot-setup/copyright share/doc/korbot-setup/changelog.gz; do
  [ -f "$root/$file" ] || fail "the package lacks /usr/$file"
done
# The README's pictures and links lead to files installed beside it.
doc=$root/share/doc/korbot-setup
while read -r target; do
  [ -f "$doc/$target" ] || fail "README.md links $target, which the package lacks"
done < <(grep -o '](\([^):#]*\))' "$doc/README.md" | sed 's/^](//; s/)$//')
# The tools that only the tests and the documentation need stay out.
for file in bin/korbot-demo bin/korbot-mapbots bin/korbot-screenshot; do
  [ ! -e "$root/$file" ] || fail "the package holds /usr/$file"
done

shown=$("$root/bin/korbot-setup" --version </dev/null) || fail "korbot-setup --version exits $?"
[ "$shown" = "korbot-setup $version" ] || fail "korbot-setup --version prints '$shown'"
help=$("$root/bin/korbot-grpunpak" --help </dev/null) || fail "korbot-grpunpak --help exits $?"
grep -q '^Usage: korbot-grpunpak GROUPFILE NAME' <<<"$help" || fail "korbot-grpunpak --help prints '$help'"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$package") unpacked and run"
