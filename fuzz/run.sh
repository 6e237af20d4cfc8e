#!/usr/bin/env bash
# Runs every fuzz target side by side for FUZZ_SECONDS (default 60), starting from the committed
# seeds, and fails on any finding, printing the reproducer. Build the targets first:
#   cmake --workflow --preset fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
bin=build/fuzz/fuzz
work=build/fuzz/runs
targets=(Stream Print PID Ino Controller ControllerFeatures FixedController String Autotune Script
    Circuit Scenario)
for t in "${targets[@]}"; do
    [[ -x $bin/fuzz_$t ]] || {
        echo "$bin/fuzz_$t is not built: cmake --workflow --preset fuzz (needs clang and its" \
            "runtime: apt-get install clang libclang-rt-14-dev)" >&2
        exit 1
    }
done
echo "fuzzing ${#targets[@]} targets side by side for $seconds s (FUZZ_SECONDS), then their reports"

rm -rf "$work"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
    cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
    echo "fuzzing $t for ${seconds} s"
    "$bin/fuzz_$t" -max_total_time="$seconds" -max_len=1024 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" >"$work/$t/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log")
        files=$(find "$work/$t/corpus" -type f | wc -l)
        bytes=$(du -sb "$work/$t/corpus" | cut -f1)
        echo "$t: $runs executions, corpus $files inputs ($bytes bytes), no findings"
    else
        failed=1
        echo "$t: FINDING; the end of its log:"
        tail -n 40 "$work/$t/log"
        for f in "$work/$t"/artifacts/*; do
            echo "reproducer $f (rerun: $bin/fuzz_$t $f), base64:"
            base64 -w0 "$f"
            echo
        done
    fi
done
exit "$failed"
