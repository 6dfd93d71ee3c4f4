#!/usr/bin/env bash
# The Debian package as a shop computer meets it: built by scripts/package, unpacked into a
# temporary root (dpkg-deb -x), it holds the two programs, a menu entry that desktop-file-validate
# accepts, the icon in every hicolor size at that size, an AppStream record of the package's
# version, dependencies on the Debian libraries the program links, and lintian finds no error.
# Ends with "N passed, N failed" and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/../.."

passed=0
failed=0
check() {  # check <what> <command...>: one counted check
  local what="$1"
  shift
  if "$@" >/tmp/tdm-package-check.$$ 2>&1; then
    passed=$((passed + 1))
    echo "ok - $what"
  else
    failed=$((failed + 1))
    echo "not ok - $what"
    sed 's/^/    /' /tmp/tdm-package-check.$$
  fi
}

deb=$(scripts/package) || { echo "not ok - scripts/package builds the package"; echo "0 passed, 1 failed"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root" /tmp/tdm-package-check.$$' EXIT
version=$(sed -nE 's/^project\(tandoma VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
app=pk.tandoma.app

check "the package unpacks" dpkg-deb -x "$deb" "$root"
check "the package is version $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
for program in tandoma tandoma-window tdm-script; do
  check "usr/bin/$program is an executable" test -x "$root/usr/bin/$program"
  # The checked build's invariant report is compiled in only with its checks.
  check "usr/bin/$program carries no test-build checks" bash -c '! grep -qa "invariant broken" "$1"' _ "$root/usr/bin/$program"
done
check "the installed tdm-script runs and prints the command catalogue" \
  bash -c '"$1" --catalog | grep -q "\"name\""' _ "$root/usr/bin/tdm-script"

desktop="$root/usr/share/applications/$app.desktop"
check "the menu entry passes desktop-file-validate" desktop-file-validate "$desktop"
for line in "Name=Tandoma" "Exec=tandoma" "Icon=$app" "Categories=Office;Finance;" "Type=Application"; do
  check "the menu entry says $line" grep -qxF "$line" "$desktop"
done

for size in 16 22 24 32 48 64 128 256 512; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
  check "the ${size}x${size} icon is a PNG of that size" \
    bash -c 'test "$(identify -format "%m %wx%h" "$1")" = "PNG $2x$2"' _ "$png" "$size"
done
check "the scalable icon is there" test -s "$root/usr/share/icons/hicolor/scalable/apps/$app.svg"

metainfo="$root/usr/share/metainfo/$app.metainfo.xml"
check "the AppStream record validates" appstreamcli validate --no-net "$metainfo"
check "the AppStream record names the menu entry" grep -qF "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"
check "the AppStream record's release is the package's version" grep -qF "<release version=\"$version\"" "$metainfo"
check "the changelog's entry is the package's version" bash -c 'zcat "$1" | head -1 | grep -qF "tandoma ($2)"' _ \
  "$root/usr/share/doc/tandoma/changelog.gz" "$version"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsqlite3-0 libwebkit2gtk-4.1-0 libgtk-3-0 libssl3 libxlsxwriter libicu tzdata; do
  check "the package depends on $library" grep -q "$library" <<<"$depends"
done

# Errors fail; warnings are listed for the reader.
check "lintian reads the package" bash -c 'lintian --fail-on none "$1" >"$2" 2>/dev/null' _ "$deb" "$root/lintian.txt"
sed 's/^/    lintian: /' "$root/lintian.txt"
check "lintian finds no error" bash -c '! grep -q "^E: " "$1"' _ "$root/lintian.txt"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
