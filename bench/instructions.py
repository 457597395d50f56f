#!/usr/bin/python3
"""Instructions per operation of the benchmark workloads, counted by callgrind.

Runs each case of instruction_cases (or those matching the given patterns)
under callgrind, counting only what measured_run() executes, and prints the
instructions per operation.  The counts repeat exactly from run to run.

    bench/instructions.py BUILD_DIR [PATTERN ...] [--runs N] [--json FILE]
"""
import argparse
import fnmatch
import json
import os
import re
import subprocess
import sys
import tempfile


def cases(program):
    listed = subprocess.run([program, "--list"], check=True, capture_output=True, text=True).stdout
    return [(name, int(ops)) for name, ops in (line.split() for line in listed.splitlines())]


def count(program, case, runs, directory):
    out = os.path.join(directory, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--toggle-collect=measured_run",
                    "--callgrind-out-file=" + out, program, case, str(runs)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as profile:
        for line in profile:
            found = re.match(r"(?:summary|totals):\s+(\d+)", line)
            if found:
                return int(found.group(1))
    raise RuntimeError("no total in the callgrind output of " + case)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder that holds bench/instruction_cases")
    parser.add_argument("patterns", nargs="*", default=["*"], help="shell patterns of case names")
    parser.add_argument("--runs", type=int, default=2, help="counted runs of each case")
    parser.add_argument("--json", help="also write {case: instructions per operation} to this file")
    args = parser.parse_args()
    program = os.path.join(args.build, "bench", "instruction_cases")
    results = {}
    with tempfile.TemporaryDirectory() as directory:
        for name, operations in cases(program):
            if not any(fnmatch.fnmatch(name, pattern) for pattern in args.patterns):
                continue
            total = count(program, name, args.runs, directory)
            results[name] = total / (args.runs * operations)
            print(f"{name:40} {results[name]:>16,.0f}", flush=True)
    if args.json:
        with open(args.json, "w") as out:
            json.dump(results, out, indent=1)


if __name__ == "__main__":
    sys.exit(main())
