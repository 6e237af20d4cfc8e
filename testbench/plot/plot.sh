#!/usr/bin/env bash
# Renders a run recorded by the test bench: the StepResponse sketch with a heater model behind
# its pins (tests/testbench/StepResponse_test.cpp), whose trace the test writes as CSV when
# NORV_BENCH_TRACE names a file. Plots what the sketch read on A0 and the duty it wrote to pin 9
# over board time.
# Needs gnuplot with its cairo terminals and a font: apt-get install gnuplot-nox fonts-dejavu-core
# usage: testbench/plot/plot.sh [OUT.png]   (default: docs/bench-step-response.png)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(realpath -m "${1:-$root/docs/bench-step-response.png}")
build=$root/build/default

"$root/scripts/require" "gnuplot file" "gnuplot-nox fonts-dejavu-core file"

echo "building the test into $build"
(cd "$root" && cmake --preset default >/dev/null && cmake --build build/default --target StepResponse_bench_test >/dev/null)
csv=$build/bench-step-response.csv
echo "recording $csv"
NORV_BENCH_TRACE=$csv "$build/tests/testbench/StepResponse_bench_test" --gtest_brief=1 >/dev/null
# One file per curve, so that gnuplot draws each as one line.
awk -F, '$2 == "analog" && $3 == 14 { print $1 / 1e6, $4 * 60 / 1023 }' "$csv" >"$build/bench-a0.dat"
awk -F, '$2 == "pwm" && $3 == 9 { print $1 / 1e6, $4 }' "$csv" >"$build/bench-pwm9.dat"

echo "plotting $out"
mkdir -p "$(dirname "$out")"
gnuplot -e "dir='$build'; out='$out'" "$here/trace.gp"

file -b "$out" | grep -q '^PNG image data, 1200 x 700' || { echo "FAIL: $out is no 1200x700 PNG" >&2; exit 1; }
(($(stat -c %s "$out") > 20000)) || { echo "FAIL: $out is too small to hold the plots" >&2; exit 1; }
echo "$out: $(file -b "$out"), $(stat -c %s "$out") bytes"
