#!/usr/bin/env bash
# The runner's fault table: tests/sketch/faults.cpp ends each way, and each time the exit status
# and standard error's message are the ending's, standard output ends with the last line the
# sketch printed, and the trace parses (a whole VCD header, every CSV row of four fields).
set -euo pipefail
program=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/norv_faults.XXXXXX")
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

# A trace parses: VCD with its definitions ended and every line a command, a time or a value;
# CSV with its header and four fields a row.
parses() {
    local trace=$1
    case $trace in
    *.vcd)
        grep -q '^\$enddefinitions \$end$' "$trace" &&
            ! sed '1,/^\$enddefinitions/d' "$trace" | grep -Evq '^(#[0-9]+|b[01x]+ .+|[01x].+|\$[a-z]+( \$end)?|\$end)$'
        ;;
    *) head -1 "$trace" | grep -q '^time_us,kind,where,value$' && awk -F, 'NF != 4 { exit 1 }' "$trace" ;;
    esac
}

# check NAME STATUS MESSAGE LAST_LINE TRACE: after a run that wrote $dir/out and $dir/err.
check() {
    local name=$1 status=$2 want=$3 message=$4 last=$5 trace=$6
    [[ $status == "$want" ]] || fail "$name: exit status $status, not $want"
    grep -qF -- "$message" "$dir/err" || fail "$name: no '$message' in: $(cat "$dir/err")"
    [[ "$(tail -c ${#last} "$dir/out"; echo .)" == "$last." ]] ||
        fail "$name: standard output ends with '$(tail -c 20 "$dir/out" | od -c | head -2)'"
    if [[ -n $trace ]]; then
        parses "$trace" || fail "$name: the trace $trace does not parse"
        grep -q 'pass' "$dir/out" && [[ -s $trace ]] || fail "$name: the trace is empty"
    fi
}

run() {  # run FAULT ARGS...: the status in $status
    local fault=$1
    shift
    status=0
    FAULT=$fault "$program" "$@" >"$dir/out" 2>"$dir/err" || status=$?
}

last=$'pass 100\r\n'
while IFS='|' read -r name fault want message args; do
    trace=$dir/$name.${name##*_}
    [[ $name == *_vcd || $name == *_csv ]] || trace=""
    # shellcheck disable=SC2086 # the arguments are words
    run "$fault" $args ${trace:+--trace "$trace"}
    check "$name" "$status" "$want" "$message" "$last" "$trace"
done <<'TABLE'
segv_vcd|segv|5|the sketch crashed: signal 11 (Segmentation fault), at board time 0.990000 s; last board call: Serial.write()|--virtual
abort_csv|abort|5|the sketch crashed: signal 6 (Aborted), at board time|--virtual
throw_vcd|throw|5|from an uncaught exception std::runtime_error: the sensor is gone|--virtual
exit0_csv|exit0|6|the sketch called exit(0), at board time 0.990000 s|--virtual
exit7_vcd|exit7|6|the sketch called exit(7)|--virtual
spin_csv|spin|3|: board code hung: a guarded section went 200 ms of wall time without a board call, at board time 0.990000 s|--virtual --watchdog 200ms
sleep_vcd|sleep|3|: board code hung: a guarded section ran past its board-time limit of 1.000000 s, at board time 5.990000 s; last board call: delay()|--virtual --hang-limit 1s
console|segv|5|the sketch crashed: signal 11 (Segmentation fault); last board call: Serial.write()|--loops 200
console_spin|spin|3|: board code hung: a guarded section went 10000 ms of wall time without a board call; last board call: Serial.write()|--loops 200
TABLE

# Standard output to a pipe keeps every byte too.
status=0
FAULT=segv "$program" --virtual 2>"$dir/err" | cat >"$dir/out" || status=${PIPESTATUS[0]}
check pipe "$status" 5 "signal 11" "$last" ""

# The run's page too is whole after a crash, with the board time the run reached.
run segv --virtual --html "$dir/crash.html"
check page "$status" 5 "signal 11" "$last" ""
grep -q '^</html>$' "$dir/crash.html" && grep -q '"end":990000,' "$dir/crash.html" ||
    fail "page: the page of a crashed run is not whole: $(tail -c 100 "$dir/crash.html")"

# A trace that cannot be written.
run none --virtual --loops 3 --trace /dev/full
check trace_full "$status" 7 "cannot write /dev/full" $'pass 3\r\n' ""

# A signal to the runner ends the run with 128 + its number, every line whole and the LCD's frame
# printed (on standard error); a sketch that makes no board call after it is killed.
# Standard output is a file, so nothing shows while the run goes: each signal comes after a
# moment, and whenever it comes the run's end is the same.
for signal in INT TERM HUP; do
    FAULT=none "$program" --realtime --i2c 0x27=lcd --trace "$dir/$signal.csv" >"$dir/out" 2>"$dir/err" &
    pid=$!
    sleep 0.3
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    number=$(kill -l "$signal")
    check "sig$signal" "$status" $((128 + number)) "stopped by signal $number" $'\r\n' "$dir/$signal.csv"
    grep -qF 'LCD at 0x27:' "$dir/err" || fail "sig$signal: no LCD frame in: $(cat "$dir/err")"
done
# On board time the spin comes at once; no board call answers the signal.
FAULT=spin "$program" --virtual --watchdog 0 >"$dir/out" 2>"$dir/err" &
pid=$!
sleep 0.5
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
check killed "$status" 143 "so its process was killed" "$last" ""

((failures == 0)) || exit 1
echo "every ending kept its output and trace"
