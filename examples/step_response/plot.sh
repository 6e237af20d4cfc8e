#!/usr/bin/env bash
# Renders the step-response picture: builds the example from this checkout, runs it with three
# gain sets (P only, PI, the check's PID) and plots the traces side by side.
# Needs gnuplot with its cairo terminals and a font: apt-get install gnuplot-nox fonts-dejavu-core
# usage: examples/step_response/plot.sh [OUT.png]   (default: docs/step-response.png)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(realpath -m "${1:-$root/docs/step-response.png}")
build=$root/build/step_response

"$root/scripts/require" "gnuplot file" "gnuplot-nox fonts-dejavu-core file"

echo "building the example into $build"
cmake -S "$root/examples" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DNORV_SOURCE_DIR="$root" >/dev/null
cmake --build "$build" >/dev/null

while read -r name kp ki kd; do
    echo "trace $name: step_response $kp $ki $kd > $build/$name.csv"
    "$build/step_response" "$kp" "$ki" "$kd" >"$build/$name.csv"
done <<'GAINS'
p   1 0   0
pi  1 0.5 0
pid 1 0.5 0.9
GAINS

echo "plotting $out"
mkdir -p "$(dirname "$out")"
gnuplot -e "dir='$build'; out='$out'" "$here/step_response.gp"

# A real picture: the PNG signature with the size asked for, and more than blank pixels.
file -b "$out" | grep -q '^PNG image data, 1500 x 760' || { echo "FAIL: $out is no 1500x760 PNG" >&2; exit 1; }
(($(stat -c %s "$out") > 50000)) || { echo "FAIL: $out is too small to hold the plots" >&2; exit 1; }
echo "$out: $(file -b "$out"), $(stat -c %s "$out") bytes"
