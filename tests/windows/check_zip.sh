#!/bin/sh
# Checks that the zip scripts/windows-zip.sh made holds both architectures'
# Vantok.dll and Pellum.exe, the README and the licence, and nothing else:
#   check_zip.sh ZIP
set -eu
zip=$1
folder=$(basename "$zip" .zip)
listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf "$folder/%s\n" LICENSE.txt README.txt x64/Pellum.exe x64/Vantok.dll x86/Pellum.exe x86/Vantok.dll)
if [ "$listing" != "$expected" ]; then
    printf '%s holds:\n%s\nnot:\n%s\n' "$zip" "$listing" "$expected" >&2
    exit 1
fi
echo "$zip: both architectures' Vantok.dll and Pellum.exe, README.txt and LICENSE.txt"
