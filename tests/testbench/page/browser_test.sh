#!/usr/bin/env bash
# The run page in a real browser: SettingsLcd's run as a page, driven by check.js in headless
# Chromium, and its screenshot held against the reference picture.
# usage: browser_test.sh CHROMIUM SKETCH TRACE2HTML PNG_COMPARE REFERENCE
set -euo pipefail
chromium=$1 sketch=$2 trace2html=$3 compare=$4 reference=$5
if [[ -z "$chromium" || ! -x "$chromium" ]]; then
    echo "skipped: no Chromium (apt-get install chromium)"
    exit 77
fi
here=$(dirname "$0")
work=$(mktemp -d "${TMPDIR:-/tmp}/norv-page.XXXXXX")
# Kept when the test fails, with the pictures and the browser's log in it.
trap 'status=$?; if ((status == 0 || status == 77)); then rm -rf "$work"; else echo "kept $work"; fi' EXIT
"$sketch" --virtual --i2c 0x27=lcd --i2c 0x50=eeprom --serial 'set 21.5\n@500ms' --millis 1000 \
    --trace "$work/run.csv" >/dev/null
"$trace2html" --lcd 0x27 "$work/run.csv" "$work/page.html" SettingsLcd
{ sed '/^<\/body>$/,$d' "$work/page.html"; echo '<script>'; cat "$here/check.js";
    printf '</script>\n</body>\n</html>\n'; } > "$work/check.html"

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1
    --user-data-dir="$work/profile")
# Chromium will not start as root without it; users' runs are not root.
[[ $(id -u) == 0 ]] && flags+=(--no-sandbox)
"$chromium" "${flags[@]}" --virtual-time-budget=10000 --dump-dom "file://$work/check.html" \
    2>"$work/chromium.log" > "$work/dom.html"
results=$(sed -n '/<pre id="norv-check">/,/<\/pre>/p' "$work/dom.html" | sed 's/<[^>]*>//g')
echo "$results"
opened=$(grep -o 'data-ready="[0-9]*"' "$work/dom.html" | grep -o '[0-9]*' || true)
echo "the page was drawn ${opened:-?} ms after it began to load"
grep -q '^done$' <<<"$results" || { echo "the checks did not finish"; tail -5 "$work/chromium.log"; exit 1; }
if grep -q '^fail' <<<"$results"; then exit 1; fi

"$chromium" "${flags[@]}" --window-size=1280,280 --screenshot="$work/shot.png" \
    "file://$work/page.html" 2>>"$work/chromium.log" >/dev/null
# Fonts and antialiasing may differ a little between machines: a few pixels, not a layout.
"$compare" "$reference" "$work/shot.png" 48 0.02
