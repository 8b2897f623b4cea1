#!/usr/bin/env bash
# Checks a built Debian package as a user would meet it: check-package.sh DEB
# Unpacks it into a temporary root, runs the installed programs from there (their
# versions and a search of the installed examples), validates the desktop entry and
# the software-centre description, renders the manual pages, checks that they and
# veskaro-grep --help name the same options, and runs lintian, which may warn but
# must find no error.
set -euo pipefail
deb="$(realpath "$1")"
version="$(dpkg-deb -f "$deb" Version)"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
usr="$unpacked/usr"
fail() { echo "check-package: $*" >&2; exit 1; }

echo "-- the installed programs"
for program in veskaro-grep veskaro veskaro-indexd; do
  line="$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/$program" --version | head -1)"
  [ "$line" = "$program (Veskaro for Excel) $version" ] || fail "$program --version printed \"$line\""
  echo "$line"
done
hits="$("$usr/bin/veskaro-grep" total "$usr/share/doc/veskaro/examples")"
echo "$hits"
for sheet in Invoice "Budget 2026" Income "Q3 Sales"; do
  cut -f2 <<<"$hits" | sed 's/ *$//' | grep -qxF "$sheet" || fail "the search of the installed examples missed sheet \"$sheet\""
done

echo "-- dependencies"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "$depends"
# The local index is a SQLite file of LZ4-packed chunks: both libraries come from the
# archive, found by the shared-library scan.
# The team index is asked through libpq.
for library in libsqlite3-0 liblz4-1 libpq5; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library"
done

echo "-- desktop entry and metainfo"
desktop-file-validate "$usr/share/applications/org.veskaro.Veskaro.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/org.veskaro.Veskaro.metainfo.xml"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/org.veskaro.Veskaro.metainfo.xml" ||
  fail "the metainfo's release is not $version"
for icon in scalable/apps/org.veskaro.Veskaro.svg 48x48/apps/org.veskaro.Veskaro.png 256x256/apps/org.veskaro.Veskaro.png; do
  [ -s "$usr/share/icons/hicolor/$icon" ] || fail "icon $icon is missing"
done

echo "-- manual pages"
for page in veskaro-grep veskaro veskaro-indexd; do
  rendered="$(zcat "$usr/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww 2>&1 >/dev/null)"
  [ -z "$rendered" ] || fail "$page.1 renders with warnings: $rendered"
  zcat "$usr/share/man/man1/$page.1.gz" | grep -q "Veskaro for Excel $version" || fail "$page.1 is not of version $version"
done
for option in $("$usr/bin/veskaro-grep" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  zcat "$usr/share/man/man1/veskaro-grep.1.gz" | grep -qF -- "${option//-/\\-}" ||
    fail "veskaro-grep.1 does not describe $option"
done

for option in $("$usr/bin/veskaro-indexd" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  zcat "$usr/share/man/man1/veskaro-indexd.1.gz" | grep -qF -- "${option//-/\\-}" ||
    fail "veskaro-indexd.1 does not describe $option"
done
[ -s "$unpacked/lib/systemd/system/veskaro-indexd.service" ] || fail "the indexer's service is missing"
[ -s "$usr/share/doc/veskaro/examples/veskaro-indexd.conf" ] || fail "the indexer's sample configuration is missing"

echo "-- lintian"
lintian --fail-on error "$deb"
echo "check-package: $deb is sound"
