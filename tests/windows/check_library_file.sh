#!/bin/sh
# Reads Vantok.dll's exports, the DLLs it imports and its resources from the
# file itself, with binutils' objdump and windres, and compares them with
# what the library must carry (the files in EXPECTED_DIR):
#   check_library_file.sh DLL OBJDUMP WINDRES EXPECTED_DIR
set -eu
dll=$1 objdump=$2 windres=$3 expected=$4
actual=$(mktemp -d)
trap 'rm -rf "$actual"' EXIT

headers=$("$objdump" -p "$dll")
# The ordinal base, then each name with its ordinal less the base.
{
    printf '%s\n' "$headers" | grep -o 'Ordinal Base [0-9][0-9]*'
    printf '%s\n' "$headers" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p'
} >"$actual/exports.txt"
# Only Windows' own DLLs: libgcc and libstdc++ are linked in.
printf '%s\n' "$headers" | sed -n 's/^\tDLL Name: //p' | sort >"$actual/imports.txt"
# The version record, and the icon's group entry (size, colours, planes,
# bits per pixel), with the language each resource is filed under.
"$windres" -i "$dll" -O rc >"$actual/resources.rc"
{
    grep -E '^LANGUAGE' "$actual/resources.rc" | sort -u
    sed -n '/^"MAINICON" 14/,/^END/p;/^1 VERSIONINFO/,/^END/p' "$actual/resources.rc"
} >"$actual/version.rc"

status=0
for name in exports.txt imports.txt version.rc; do
    diff -u "$expected/$name" "$actual/$name" || status=1
done
[ "$status" -eq 0 ] && echo "$dll: exports, imports, version record and icon as expected"
exit "$status"
