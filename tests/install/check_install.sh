#!/bin/sh
# Installs a build into a scratch prefix and checks it as a desktop, a packager and a user read
# it: every file in place, the desktop entry and the AppStream metadata valid, the manual pages
# clean for groff, the one version everywhere, and each library the programs link against
# provided by a package the Debian package depends on.
# usage: check_install.sh BUILD_DIR SOURCE_DIR VERSION DEPENDS
set -eu
build=$1 source=$2 version=$3 depends=$4
stage=$(mktemp -d "${TMPDIR:-/tmp}/pallvane-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$stage" >/dev/null
app=jp.tavik.Pallvane
for file in bin/pallvane bin/pallvane-export share/applications/$app.desktop \
  share/metainfo/$app.metainfo.xml share/man/man1/pallvane.1 share/man/man1/pallvane-export.1; do
  [ -f "$stage/$file" ] || fail "not installed: $file"
done

# Each icon is a PNG of its folder's size (width and height are bytes 16..23 of the header).
for size in 16 22 24 32 48 64; do
  icon=$stage/share/icons/hicolor/${size}x${size}/apps/pallvane.png
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$dimensions" = "${size}x${size}" ] || fail "${size}x${size} icon is $dimensions"
done

desktop-file-validate "$stage/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$stage/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "AppStream metadata: $(appstreamcli validate --no-net "$stage/share/metainfo/$app.metainfo.xml")"
# The metadata's screenshot is published from the committed file.
[ -f "$source/data/screenshots/main-window.png" ] || fail "no data/screenshots/main-window.png"

for page in pallvane pallvane-export; do
  manual=$stage/share/man/man1/$page.1
  warnings=$(groff -man -ww -z "$manual" 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  man -l "$manual" 2>/dev/null | grep -q "Pallvane $version" || fail "$page.1 shows no version"
done

# The one version: both programs, the release list and the newest changelog entry.
[ "$("$stage/bin/pallvane" --version)" = "pallvane $version" ] || fail "pallvane --version"
[ "$("$stage/bin/pallvane-export" --version)" = "pallvane-export $version" ] ||
  fail "pallvane-export --version"
grep -q "<release version=\"$version\"" "$stage/share/metainfo/$app.metainfo.xml" ||
  fail "no AppStream release $version"
# The newest released entry; an "Unreleased" section above it collects what comes next.
newest=$(grep -m1 '^## [0-9]' "$source/CHANGELOG.md")
case "$newest" in
  "## $version "*) ;;
  *) fail "the newest CHANGELOG.md entry is '$newest', not $version" ;;
esac

# Runtime dependencies: the package of each library the programs link against must be declared,
# or come with a declared package.
# dpkg knows a library by the path its package ships, with or without the /usr of merged /usr.
package_of() {
  for path in "$1" "$(readlink -f "$1")"; do
    for candidate in "$path" "${path#/usr}" "/usr$path"; do
      dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return
    done
  done
}
declared=$(echo "$depends" | tr -d ' ' | tr ',' '\n')
comes_with=$(apt-cache depends --important $declared 2>/dev/null | sed -n 's/^ *Depends: //p')
for program in pallvane pallvane-export; do
  binary=$stage/bin/$program
  for needed in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    library=$(ldd "$binary" | awk -v name="$needed" '$1 == name { print $3 }')
    package=$(package_of "$library")
    if [ -z "$package" ]; then
      fail "$program: no Debian package provides $needed"
    elif ! printf '%s\n%s\n' "$declared" "$comes_with" | grep -qx "$package"; then
      fail "$program: $needed is in $package, which the package does not depend on"
    fi
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "installed files: all checks passed"
