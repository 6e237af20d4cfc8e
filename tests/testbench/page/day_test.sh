#!/usr/bin/env bash
# The page of a day's run whose trace filled up (a million entries) opens in headless Chromium,
# draws every lane and says what the trace dropped; the time it took is printed. A minute is
# only a backstop: the figure is for people to read, not for the test to judge a machine by.
# usage: day_test.sh CHROMIUM SKETCH TRACE2HTML
set -euo pipefail
chromium=$1 sketch=$2 trace2html=$3
if [[ -z "$chromium" || ! -x "$chromium" ]]; then
    echo "skipped: no Chromium (apt-get install chromium)"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/norv-day.XXXXXX")
trap 'status=$?; if ((status == 0 || status == 77)); then rm -rf "$work"; else echo "kept $work"; fi' EXIT
"$sketch" --virtual --millis 86400000 --trace "$work/day.csv" >/dev/null 2>"$work/run.log" || true
"$trace2html" --lcd 0x27 "$work/day.csv" "$work/day.html" "a day"
echo "the trace: $(($(wc -l <"$work/day.csv") - 1)) rows; the page: $(($(stat -c %s "$work/day.html") / 1024)) KiB"
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$work/profile")
[[ $(id -u) == 0 ]] && flags+=(--no-sandbox)
timeout 60 "$chromium" "${flags[@]}" --dump-dom "file://$work/day.html" 2>"$work/chromium.log" \
    > "$work/dom.html"
opened=$(grep -o 'data-ready="[0-9]*"' "$work/dom.html" | grep -o '[0-9]*') ||
    { echo "the page never finished drawing"; exit 1; }
echo "the page was drawn ${opened} ms after it began to load"
grep -q 'later entries dropped' "$work/dom.html" || { echo "the page does not say what was dropped"; exit 1; }
grep -q 'data-lane="pin 13"' "$work/dom.html" || { echo "no lane for pin 13"; exit 1; }
