#!/usr/bin/env bash
# `cpack -G DEB` makes varnolite_<version>_<arch>.deb with its dependencies
# found by dpkg-shlibdeps and everything the install puts in place; lintian
# finds no error in it; unpacked into a scratch root (never installed), its
# converter runs and its copyright file gives the project's MIT licence.
#
#   package_test.sh BUILD_DIR VERSION SOURCE_DIR
source "$(dirname "$0")/../e2e_lib.sh"

build=$1
version=$2
source_dir=$3
e2e_need cpack dpkg-deb dpkg-shlibdeps lintian hardening-check convert

(cd "$E2E_TMP" && cpack -G DEB -B "$E2E_TMP/out" --config "$build/CPackConfig.cmake") \
    >"$E2E_TMP/cpack.log" 2>&1 || e2e_fail "cpack failed"
deb=$E2E_TMP/out/varnolite_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || e2e_fail "no $(basename "$deb"): $(ls "$E2E_TMP/out")"

depends=$(dpkg-deb -f "$deb" Depends)
# The codecs', the EXIF reader's and the text engine's libraries are named
# too, though only their modules link them.
for lib in libc6 libgtk-3-0 libjpeg62-turbo libpng16-16 libutf8proc2 libwebkit2gtk-4.1-0 \
    libwebp7 libavif libheif1 libjxl libtiff6 libexif12 libpango-1.0-0 libcairo2 libfontconfig1; do
    grep -q "$lib" <<<"$depends" || e2e_fail "Depends lacks $lib: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' >"$E2E_TMP/contents.log"
modules=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/varnolite
for f in ./usr/bin/varnolite ./usr/bin/varnolite-convert $modules/varnolite-preview.so \
    $modules/varnolite-text.so $modules/varnolite-codec-webp.so $modules/varnolite-codec-avif.so \
    $modules/varnolite-codec-heic.so $modules/varnolite-codec-jxl.so $modules/varnolite-codec-tiff.so \
    $modules/varnolite-exif.so \
    ./usr/share/applications/org.varnolite.Varnolite.desktop \
    ./usr/share/metainfo/org.varnolite.Varnolite.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/org.varnolite.Varnolite.png \
    ./usr/share/man/man1/varnolite-convert.1.gz ./usr/share/man/man1/varnolite.1.gz \
    ./usr/share/bash-completion/completions/varnolite-convert \
    ./usr/share/zsh/site-functions/_varnolite-convert \
    ./usr/share/fish/vendor_completions.d/varnolite-convert.fish \
    ./usr/share/doc/varnolite/copyright ./usr/share/doc/varnolite/changelog.gz; do
    grep -qxF "$f" "$E2E_TMP/contents.log" || e2e_fail "the package lacks $f"
done

lintian --tag-display-limit 0 "$deb" >"$E2E_TMP/lintian.log" 2>&1 || true
if grep -q '^E: ' "$E2E_TMP/lintian.log"; then
    e2e_fail "lintian reports errors: $(grep '^E: ' "$E2E_TMP/lintian.log")"
fi

root=$E2E_TMP/root
dpkg-deb -x "$deb" "$root" || e2e_fail "dpkg-deb -x failed"
# Both programs and every module carry the distribution's hardening.
# A module whose functions keep no arrays on the stack gets no canary, so its
# binary cannot show the protector it was built with: the programs show it.
for f in "$root/usr/bin/varnolite" "$root/usr/bin/varnolite-convert" \
    "$root"/usr/lib/*/varnolite/*.so; do
    checks=()
    [[ $f == *.so ]] && checks=(--nostackprotector)
    # Likewise a codec module and the EXIF reader copy only into buffers whose
    # size is known at run time alone, so no call of theirs can be fortified,
    # though they are built with the same flags.
    [[ $f == */varnolite-codec-*.so || $f == */varnolite-exif.so ]] && checks+=(--nofortify)
    hardening-check "${checks[@]}" "$f" >"$E2E_TMP/hardening.log" 2>&1 ||
        e2e_fail "$(basename "$f") lacks hardening: $(grep -v ': yes' "$E2E_TMP/hardening.log" | tr '\n' ' ')"
done
[[ $("$root/usr/bin/varnolite-convert" --version) == "varnolite-convert $version" ]] ||
    e2e_fail "the unpacked converter gives the wrong version"
"$root/usr/bin/varnolite-convert" -o "$E2E_TMP/page.html" </dev/null ||
    e2e_fail "the unpacked converter failed"
grep -q '<title>sample</title>' "$E2E_TMP/page.html" || e2e_fail "the unpacked converter's page is wrong"
# It finds its modules: a codec's and the text engine.
convert -size 40x30 gradient:'#fa3'-'#07c' "$E2E_TMP/picture.tif"
"$root/usr/bin/varnolite-convert" "$E2E_TMP/picture.tif" -o "$E2E_TMP/picture.png" ||
    e2e_fail "the unpacked converter cannot read a TIFF picture into a PNG one"
[[ $(identify -format '%m' "$E2E_TMP/picture.png") == PNG ]] || e2e_fail "the unpacked converter's PNG is wrong"
# The licence: named in the machine-readable copyright file, with the words
# of the source tree's LICENSE (from its grant of permission on).
copyright=$root/usr/share/doc/varnolite/copyright
grep -qx 'License: Expat' "$copyright" || e2e_fail "the copyright file names no MIT (Expat) licence"
sed -n '/^License: Expat$/,/^Comment:/{/^ /p}' "$copyright" | sed 's/^ //; s/^\.$//' >"$E2E_TMP/licence"
sed -n '/^Permission/,$p' "$source_dir/LICENSE" | diff -q - "$E2E_TMP/licence" >/dev/null ||
    e2e_fail "the copyright file's licence text is not LICENSE's"
grep -q 'have not yet published' "$copyright" && e2e_fail "the copyright file still says no licence"
echo "PASS: package ($(grep -c '' "$E2E_TMP/lintian.log") lintian lines, no errors)"
