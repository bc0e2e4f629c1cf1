#!/usr/bin/env bash
# Varnolite installed as a user installs it: `cmake --install` into a fresh
# prefix puts both programs, a valid desktop entry and metainfo, the theme
# icons and the converter's manual page in their places; the installed
# program starts, keeps its data in $XDG_DATA_HOME/varnolite/Data/ and
# nothing beside itself, and rebuilds that folder whole when it is deleted
# while it runs.
#
#   install_test.sh BUILD_DIR APPLICATION_ID
source "$(dirname "$0")/../e2e_lib.sh"

build=$1
id=$2
e2e_need desktop-file-validate appstreamcli identify man convert

prefix="$E2E_TMP/prefix with space"
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fail "cmake --install failed"

for f in bin/varnolite bin/varnolite-convert; do
    [[ -x $prefix/$f ]] || e2e_fail "$f is not installed"
done
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" >"$E2E_TMP/desktop.log" 2>&1 ||
    e2e_fail "desktop-file-validate: $(cat "$E2E_TMP/desktop.log")"
appstreamcli validate --no-net "$metainfo" >"$E2E_TMP/metainfo.log" 2>&1 ||
    e2e_fail "appstreamcli validate: $(cat "$E2E_TMP/metainfo.log")"
grep -q '<project_license>MIT</project_license>' "$metainfo" ||
    e2e_fail "the metainfo gives no project licence"
grep -qx "Icon=$id" "$desktop" || e2e_fail "the desktop entry names another icon"
for size in 16 24 32 48 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    [[ $(identify -format '%m %wx%h' "$icon" 2>/dev/null) == "PNG ${size}x$size" ]] ||
        e2e_fail "no $size-pixel PNG icon at $icon"
done
# The large icon is drawn, not an empty square: it has many colours.
colours=$(identify -format '%k' "$prefix/share/icons/hicolor/256x256/apps/$id.png")
((colours > 100)) || e2e_fail "the 256-pixel icon has only $colours colours"
manual=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/varnolite-convert.1" 2>"$E2E_TMP/man.log")
[[ ! -s $E2E_TMP/man.log ]] || e2e_fail "the manual page has faults: $(cat "$E2E_TMP/man.log")"
# Every option --help lists is in the manual's synopsis and described under
# OPTIONS; the version is the converter's own.
help=$("$prefix/bin/varnolite-convert" --help)
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$manual")
described=$(sed -n '/^OPTIONS/,/^EXIT STATUS/p' <<<"$manual")
options=$(grep -oE -- '^  (-[a-z], |    )--[a-z-]+' <<<"$help" | tr -d ' ,')
(($(wc -l <<<"$options") >= 10)) || e2e_fail "--help lists too few options: $options"
for option in $options; do # "-o--output" or "--text"
    long=--${option#*--} short=${option%--*}
    grep -qE -- "^ {7}(-[a-z], )?$long( |\$)" <<<"$described" ||
        e2e_fail "the manual page does not describe $long"
    grep -qE -- "[[ ](${short:-$long}|$long)([] ]|\$)" <<<"$synopsis" ||
        e2e_fail "the manual's synopsis does not show $long"
done
version=$("$prefix/bin/varnolite-convert" --version | cut -d' ' -f2)
grep -qE "^Varnolite $version +[A-Z][a-z]+ [0-9]{4} +VARNOLITE-CONVERT\(1\)$" <<<"$manual" ||
    e2e_fail "the manual page's footer does not give version $version"
grep -q '"TYPE YOUR TEXT HERE ")' <<<"$manual" ||
    e2e_fail "the manual page breaks the default text"
! grep -qE '@[A-Z_]+@' <<<"$manual" ||
    e2e_fail "the manual page keeps a placeholder: $(grep -oE '@[A-Z_]+@' <<<"$manual" | head -n 1)"

# The installed converter works.
"$prefix/bin/varnolite-convert" -o "$E2E_TMP/convert.html" </dev/null ||
    e2e_fail "the installed converter failed"
grep -q '<title>sample</title>' "$E2E_TMP/convert.html" || e2e_fail "the converter's page is wrong"
# It finds its modules in the prefix: a codec's and the text engine.
for m in text exif codec-webp codec-avif codec-heic codec-jxl codec-tiff; do
    compgen -G "$prefix/lib/*/varnolite/varnolite-$m.so" >/dev/null || e2e_fail "varnolite-$m.so is not installed"
done
convert -size 40x30 gradient:'#fa3'-'#07c' "$E2E_TMP/picture.tif"
"$prefix/bin/varnolite-convert" "$E2E_TMP/picture.tif" -o "$E2E_TMP/picture.png" ||
    e2e_fail "the installed converter cannot read a TIFF picture into a PNG one"
[[ $(identify -format '%m' "$E2E_TMP/picture.png") == PNG ]] || e2e_fail "the installed converter's PNG is wrong"

# The installed program keeps its data in the user's folder.
e2e_start_xvfb
export XDG_DATA_HOME=$E2E_TMP/user-data
data=$XDG_DATA_HOME/varnolite/Data
e2e_launch "$prefix/bin/varnolite"
e2e_wait_for 20 "the first page in the user's folder" test -s "$data/sample.html"
[[ ! -e $prefix/bin/Data ]] || e2e_fail "the installed program made a Data folder beside itself"
[[ ! -s $E2E_TMP/varnolite.out ]] || e2e_fail "the program printed: $(cat "$E2E_TMP/varnolite.out")"

# The folder deleted while it runs comes back whole with the next conversion.
rm -rf "$data"
xdotool mousemove 642 246 sleep 0.2 click 1
e2e_wait_for 10 "the page after Refresh Page" test -s "$data/sample.html"
for f in sample.txt images/sample.png; do
    [[ -s $data/$f ]] || e2e_fail "Data/$f did not come back"
done

xdotool mousemove 702 13 sleep 0.2 click 1
e2e_wait_exit varnolite 10 || e2e_fail "the installed program did not end after the close button"

# "Open With" in a file manager: the desktop entry offers the program for
# every picture type of the format table, and its Exec line, with the file
# in place of %f, opens the window on that picture.
mime=$(sed -n 's/^MimeType=//p' "$desktop")
for type in image/jpeg image/gif image/png image/webp image/avif image/heic image/jxl image/tiff \
    image/bmp; do
    [[ ";$mime" == *";$type;"* ]] || e2e_fail "the desktop entry's MimeType lacks $type: $mime"
done
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ $exec_line == "varnolite %f" ]] || e2e_fail "the desktop entry's Exec is \"$exec_line\""
picture="$E2E_TMP/folder with space/holiday.png"
mkdir -p "$(dirname "$picture")"
convert -size 300x100 'xc:#3060F0' "$picture"
rm -f "$data/sample.html"
PATH="$prefix/bin:$PATH" e2e_start opened ${exec_line%% *} "$picture"
e2e_wait_for 30 "the page of the picture opened with the program" \
    grep -q '<title>holiday</title>' "$data/sample.html"
grep -q '<Font color=#3060F0>' "$data/sample.html" || e2e_fail "the opened picture's page has other colours"
xdotool mousemove 702 13 sleep 0.2 click 1
e2e_wait_exit opened 10 || e2e_fail "the program opened with a picture did not end after the close button"
echo "PASS"
