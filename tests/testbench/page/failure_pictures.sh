#!/usr/bin/env bash
# A failing sketch test leaves the run's page and its display's picture in the folder of its XML
# result, and its failure message names both. usage: failure_pictures.sh FAILING PNG_COMPARE
set -euo pipefail
failing=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/norv-failing.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
NORV_TEST_PICTURES= "$failing" --gtest_output="xml:$work/results/Failing.xml" >"$work/out.txt" 2>&1 ||
    status=$?
cat "$work/out.txt"
((status == 1)) || { echo "the failing test ended with $status, not 1"; exit 1; }
for f in Failing.ShowsItsDisplay.html Failing.ShowsItsDisplay.lcd-0x27.png; do
    [[ -s $work/results/$f ]] || { echo "no $f beside the XML result"; exit 1; }
    grep -qF "  $work/results/$f" "$work/out.txt" || { echo "the failure does not name $f"; exit 1; }
done
grep -q 'data:image/png;base64' "$work/results/Failing.ShowsItsDisplay.html" ||
    { echo "the page has no picture of the display"; exit 1; }
# Without an XML result and without NORV_TEST_PICTURES, nothing is written anywhere.
(cd "$work" && mkdir quiet && cd quiet && NORV_TEST_PICTURES= "$failing" >/dev/null 2>&1) || true
[[ -z $(ls -A "$work/quiet") ]] || { echo "pictures written with nowhere asked"; exit 1; }
echo "both left, both named"
