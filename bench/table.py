#!/usr/bin/env python3
"""Prints the ratio table from the benchmarks' JSON output (the files named on the command line).

Benchmark names are row/impl; the first impl of a row is the library, the others are its
references. With repetitions the medians are used, else the single runs.
"""
import json
import sys

# Rows whose ratio, library over reference, has a goal: the largest ratio that meets it.
GOALS = {
    ("pid_step", "inline"): 1.05,
    ("controller_step", "inline"): 1.10,
    ("print_dec", "snprintf"): 1 / 2,
    ("print_double_2", "snprintf"): 1 / 3,
    ("seam_millis", "before"): 1.05,
    ("seam_stub_lines", "before"): 1.05,
}

# Rows whose board seconds per wall second (the counter board_s_per_wall_s) have a goal: the
# least that meets it.
RATE_GOALS = {
    "sketch_1kHz_closed_loop": 10000,
    "sketch_i2c_sensor_1kHz": 10000,
    "circuit_button_led": 10000,
    "circuit_lcd_i2c": 10000,
    "circuit_hc_sr04": 1000,
    "circuit_dht22": 1000,
    "circuit_thermostat": 1000,
    "circuit_tm1637": 10000,
    "circuit_max7219_chain4": 10000,
    "circuit_max7219_chain4_1fps": 10000,
    "circuit_ssd1306": 10000,
    "circuit_ds1307": 10000,
    "circuit_mpu6050": 10000,
    "circuit_bmp180": 10000,
    "circuit_a4988_stepper": 10000,
    "circuit_ds18b20": 1000,
    "circuit_hx711": 1000,
    "circuit_gas_sensor": 10000,
}


def main(*paths):
    runs = []
    for path in paths:
        with open(path) as f:
            runs += json.load(f)["benchmarks"]
    medians = [r for r in runs if r.get("aggregate_name") == "median"]
    chosen = medians or [r for r in runs if r.get("run_type") == "iteration"]
    rows = {}
    rates = {}
    failed = False
    for r in chosen:
        # A row timed by the wall clock (work done in other processes) carries a suffix saying so.
        row, impl = r["run_name"].removesuffix("/real_time").rsplit("/", 1)
        if "error_occurred" in r or "items_per_second" not in r:
            # A row whose library and reference disagree has no meaningful time: fail the run.
            print(f"{r['run_name']}: {r.get('error_message', 'no result')}", file=sys.stderr)
            failed = True
            continue
        rows.setdefault(row, []).append((impl, 1e9 / r["items_per_second"], r.get("label", "")))
        # The rate of the library's run, the row's first; its references' are beside the point.
        if "board_s_per_wall_s" in r and row not in rates:
            rates[row] = r["board_s_per_wall_s"]

    print("| row | unit | norv | reference | ratio norv/ref | goal |")
    print("|---|---|---|---|---|---|")
    for row, impls in rows.items():
        (lib, lib_ns, unit), refs = impls[0], impls[1:]
        for ref, ref_ns, _ in refs:
            ratio = lib_ns / ref_ns
            goal = GOALS.get((row.split("/")[0], ref))
            verdict = "" if goal is None else f"≤ {goal:.2f}: {'met' if ratio <= goal else 'NOT met'}"
            print(f"| {row} | ns/{unit} | {lib_ns:.3g} | {ref} {ref_ns:.3g} | {ratio:.3g}× | {verdict} |")
    for row, rate in rates.items():
        goal = RATE_GOALS.get(row)
        verdict = "" if goal is None else f"≥ {goal}: {'met' if rate >= goal else 'NOT met'}"
        print(f"| {row} | board s per wall s | {rate:.3g} | | | {verdict} |")
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main(*sys.argv[1:])
