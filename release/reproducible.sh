#!/usr/bin/env bash
# The release archive is reproducible: built again from a copy of the tree whose files carry
# other times and, through another umask, other permissions, it has the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree between releases (entries under Unreleased) is checked through its snapshot.
mode=()
rc=0
"$root/scripts/release" "$work/first" >/dev/null 2>&1 || rc=$?
if ((rc == 2)); then
    mode=(--snapshot)
    "$root/scripts/release" "${mode[@]}" "$work/first"
elif ((rc != 0)); then
    "$root/scripts/release" "$work/first"
fi
mkdir "$work/tree"
echo "copying the tree with other times and permissions"
tar -C "$root" --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . |
    (umask 077 && tar -C "$work/tree" --no-same-permissions -xf -)
find "$work/tree" -exec touch -h -d '2031-07-15 12:34:56' {} +
"$work/tree/scripts/release" "${mode[@]}" "$work/second"
cmp "$work"/first/*.zip "$work"/second/*.zip
echo "the same bytes"
