#!/usr/bin/env bash
# The release archive is reproducible: built again from a copy of the tree whose files carry
# other times and, through another umask, other permissions, it has the same bytes. It is built
# as a snapshot, which differs from a release only in its version, so that a tree with entries
# under the changelog's Unreleased checks too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/release" --snapshot "$work/first"
mkdir "$work/tree"
echo "copying the tree with other times and permissions"
tar -C "$root" --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . |
    (umask 077 && tar -C "$work/tree" --no-same-permissions -xf -)
find "$work/tree" -exec touch -h -d '2031-07-15 12:34:56' {} +
"$work/tree/scripts/release" --snapshot "$work/second"
cmp "$work"/first/*.zip "$work"/second/*.zip
echo "the same bytes"
