#!/usr/bin/env bash
# Renders the closed-loop scenarios' pictures: builds the trace writer with the default preset,
# writes every scenario's trace and plots each one; prints the table of figures on the way.
# Needs gnuplot with its cairo terminals and a font: apt-get install gnuplot-nox fonts-dejavu-core
# usage: docs/scenarios/plot.sh [OUTDIR]   (default: docs/scenarios)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(realpath -m "${1:-$here}")
traces=$root/build/scenarios

if ! command -v gnuplot >/dev/null; then
    echo "skipped: gnuplot is missing (apt-get install gnuplot-nox fonts-dejavu-core)"
    exit 0
fi

echo "building the trace writer (preset default)"
cmake --preset default >/dev/null
cmake --build --preset default --target scenario_traces >/dev/null

echo "writing the traces into $traces"
mkdir -p "$traces" "$out"
"$root/build/default/tests/scenario_traces" "$traces" | tee "$traces/figures.md"

for csv in "$traces"/*.csv; do
    name=$(basename "$csv" .csv)
    title=$(sed -n -e "1s/^# //" -e "1s/'/''/g" -e 1p "$csv")
    range=$(sed -n -e "2s/^# //p" "$csv")
    echo "plotting $out/$name.png"
    gnuplot -e "csv='$csv'; out='$out/$name.png'; title='$title'; range='$range'" "$here/scenario.gp"
    # A real picture: the PNG signature with the size asked for, and more than blank pixels.
    file -b "$out/$name.png" | grep -q '^PNG image data, 1000 x 700' ||
        { echo "FAIL: $out/$name.png is no 1000x700 PNG" >&2; exit 1; }
    (($(stat -c %s "$out/$name.png") > 20000)) ||
        { echo "FAIL: $out/$name.png is too small to hold the plots" >&2; exit 1; }
done
