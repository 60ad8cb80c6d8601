#!/usr/bin/env python3
"""Times shell commands interleaved: every round runs each command once, in an order that turns
from round to round, so a change of load on a shared machine falls on all of them alike rather
than on whichever ran then. Writes per command its wall times, their median and spread, and the
peak resident memory of its largest process.

interleave.py --runs N [--warmup W] [--prepare CMD] --json OUT NAME COMMAND [NAME COMMAND ...]
--prepare runs before every single run, untimed (for example to remove the last run's output).
A command that fails stops the whole measurement."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time


def run(command, memory_file):
    # GNU time reports the peak of the largest process; a child forked from Python itself would
    # start from Python's own peak.
    started = time.perf_counter()
    status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file, "bash", "-c", command],
                            stdout=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - started
    if status != 0:
        sys.exit(f"failed with exit code {status}: {command}")
    with open(memory_file) as report:
        return elapsed, int(report.read().split()[-1]) * 1024


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--prepare", default="")
    parser.add_argument("--json", required=True)
    parser.add_argument("pairs", nargs="+")
    args = parser.parse_args()
    if len(args.pairs) % 2:
        sys.exit("NAME COMMAND pairs expected")
    commands = list(zip(args.pairs[0::2], args.pairs[1::2]))
    times = {name: [] for name, _ in commands}
    memory = {name: [] for name, _ in commands}
    for round_ in range(args.warmup + args.runs):
        shift = round_ % len(commands)
        for name, command in commands[shift:] + commands[:shift]:
            if args.prepare:
                subprocess.run(["bash", "-c", args.prepare], check=True)
            elapsed, peak = run(command, args.json + ".time")
            if round_ >= args.warmup:
                times[name].append(elapsed)
                memory[name].append(peak)
    results = {}
    for name, _ in commands:
        q1, q3 = quartiles(times[name])
        results[name] = {
            "median": statistics.median(times[name]),
            "min": min(times[name]),
            "max": max(times[name]),
            "q1": q1,
            "q3": q3,
            "times": times[name],
            "peak_bytes": max(memory[name]),
        }
    os.remove(args.json + ".time")
    with open(args.json, "w") as out:
        json.dump(results, out, indent=1)


if __name__ == "__main__":
    main()
