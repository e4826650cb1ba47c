#!/usr/bin/env bash
# Builds the Debian package as scripts/package.sh does and checks it: the installed tree is in
# it, with its copyright file, the controller's file from the source tree, stripped ELF files
# and a menu entry that docks match to the window; and its dependencies name the Debian package
# of every library that the program and the bundled controller load (linked, or opened by the
# framework at run time).
set -euo pipefail

build_dir=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work/out"/kestrune-setlist_*.deb)
echo "built $(basename "$deb"), $(du -h "$deb" | cut -f1)"

dpkg-deb -c "$deb" >"$work/contents"
for file in ./usr/bin/kestrune-setlist ./usr/lib/kestrune-setlist/Kestrune.db ./usr/lib/kestrune-setlist/registry.conf \
    "./usr/lib/kestrune-setlist/lighting/Kestrune Active/VST32/Kestrune Active.so" \
    "./usr/lib/kestrune-setlist/lighting/LUXAN/VST32/LUXAN.standin" \
    ./usr/share/applications/kestrune-setlist.desktop ./usr/share/icons/hicolor/256x256/apps/kestrune-setlist.png \
    ./usr/share/doc/kestrune-setlist/copyright; do
    grep -qF " $file" "$work/contents" || fail "the package has no $file"
done

dpkg-deb -x "$deb" "$work/unpacked"
elf_files=0
while IFS= read -r -d '' elf; do
    elf_files=$((elf_files + 1))
    readelf -S "$elf" | grep -qE '\.(debug_info|symtab)( |$)' && fail "${elf#"$work/unpacked"} is not stripped"
done < <(find "$work/unpacked" -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print0)
[ "$elf_files" = 3 ] || fail "$elf_files ELF files in the package, not the program and the two plug-ins"
grep -q "^License: GPL-3.0-or-later" "$work/unpacked/usr/share/doc/kestrune-setlist/copyright" ||
    fail "the copyright file names no licence"
grep -qx "StartupWMClass=Kestrune Setlist" "$work/unpacked/usr/share/applications/kestrune-setlist.desktop" ||
    fail "the menu entry does not name the window's class"
for product in "Kestrune Active" LUXAN; do
    cmp -s "$source_dir/src/platform/standin/bundled.standin" \
        "$work/unpacked/usr/lib/kestrune-setlist/lighting/$product/VST32/$product.standin" ||
        fail "the packaged $product.standin is not the source tree's"
done

# Each package name of the Depends field, alternatives included.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
depends_on() {
    echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/ //g' | grep -qx "$1"
}
for recommended in ola avahi-daemon; do
    dpkg-deb -f "$deb" Recommends | tr ',' '\n' | sed 's/ //g' | grep -qx "$recommended" ||
        fail "the package does not recommend $recommended"
done

# The libraries loaded: those the ELF files name, and those the framework opens by name.
{
    find "$work/unpacked" -type f \( -name '*.so' -o -perm -u+x \) -exec objdump -p {} \; 2>/dev/null |
        awk '$1 == "NEEDED" { print $2 }'
    printf '%s\n' libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2 libjack.so.0
} | sort -u >"$work/libraries"
# The package holding a file; with a merged /usr, dpkg may know it under /lib or /usr/lib.
owner_of() {
    local candidate
    for candidate in "$1" "$(realpath "$1")" "${1#/usr}" "/usr${1#/usr}"; do
        dpkg -S "$candidate" >"$work/owner" 2>/dev/null && { sed -n '1s/:.*//p' "$work/owner"; return 0; }
    done
    return 0
}
ldconfig -p >"$work/ldconfig"
while read -r library; do
    path=$(awk -v lib="$library" '$1 == lib && /x86-64|64bit/ { print $NF; exit }' "$work/ldconfig")
    [ -n "$path" ] || path=$(awk -v lib="$library" '$1 == lib { print $NF; exit }' "$work/ldconfig")
    [ -n "$path" ] || fail "$library is not on this machine"
    owner=$(owner_of "$path")
    [ -n "$owner" ] || fail "no package holds $library ($path)"
    depends_on "$owner" || fail "$library comes from $owner, which the package does not depend on"
    echo "$library: $owner"
done <"$work/libraries"
echo "PASS"
