#!/usr/bin/env bash
# A circuit run whose LCD is on pins crashes at 1 s: the supervisor still writes the page, and
# the LCD's lane has the blank glass, "one" from the end of setup() and "two" from 0.5 s on.
# usage: pin_lcd_test.sh SKETCH CIRCUIT
set -euo pipefail
sketch=$1 circuit=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/norv-pin-lcd.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
"$sketch" --virtual --circuit "$circuit" --html "$work/page.html" >/dev/null 2>"$work/run.log" ||
    status=$?
[[ $status == 5 ]] || { echo "exit $status, not 5 (a crash): $(cat "$work/run.log")"; exit 1; }
grep -q '^</html>$' "$work/page.html" || { echo "the page is not whole"; exit 1; }
times=$(grep -o '{"t":[0-9]*,"lane":"lcd"' "$work/page.html" | grep -o '[0-9][0-9]*' | tr '\n' ' ')
read -r -a t <<<"$times"
[[ ${#t[@]} == 3 ]] || { echo "the LCD's pictures at: $times (three expected)"; exit 1; }
# "one" is whole about 70 ms in, once setup() has initialised the LCD; "two" a clear and 2 ms
# after the first loop()'s half second.
((t[0] == 0 && t[1] > 60000 && t[1] < 80000 && t[2] > t[1] + 500000 && t[2] < t[1] + 505000)) ||
    { echo "the LCD's pictures at: $times"; exit 1; }
echo "the LCD's pictures at: $times"
