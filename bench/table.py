#!/usr/bin/python3
"""The performance table: every workload beside its peers, in one run.

Runs read_bench and object_bench (times, process CPU) and the callgrind
counts of bench/instructions.py, and prints one Markdown table of times,
ratios to the peers and to the read+memchr floor, instructions per
operation, and the memory held.  Ratios are taken between rows of this one
run only: the machine is shared and its speed drifts between runs.

    bench/table.py BUILD_DIR [--no-instructions | --instructions FILE] [--registry]
"""
import argparse
import json
import os
import subprocess
import sys

SHAPES = ["typical", "one_section", "many_sections", "long_values"]
READERS = ["setwick", "setwick_sorted", "gkeyfile", "inih", "simpleini"]


def run_benchmarks(build, program, pattern, extra=()):
    path = os.path.join(build, "bench", program)
    out = subprocess.run([path, "--benchmark_filter=" + pattern, "--benchmark_format=json", *extra],
                         check=True, capture_output=True, text=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["cpu_time"] * scale


def fmt_time(s):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if s >= scale:
            return f"{s / scale:.3g} {unit}"
    return f"{s:.3g} s"


def fmt_instr(i):
    return "" if i is None else f"{i:,.0f}"


def row(*cells):
    print("| " + " | ".join(cells) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--no-instructions", action="store_true", help="times and memory only")
    parser.add_argument("--instructions", help="counts already written by instructions.py --json")
    parser.add_argument("--registry", action="store_true", help="also the key store's large trees")
    args = parser.parse_args()

    reads = run_benchmarks(args.build, "read_bench", "read/|load/|lookup/|memory/")
    # The large file's heap counters, under the names of the timed reads.
    for name, b in list(reads.items()):
        if name.startswith("memory/"):
            reads["read/" + name[len("memory/"):].split("/iterations")[0]] = b
    objects = run_benchmarks(args.build, "object_bench", "Puts/.*/100000|GKeyFilePuts/100000|Churn")
    instr = {}
    if args.instructions:
        with open(args.instructions) as f:
            instr = json.load(f)
    elif not args.no_instructions:
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "instructions.py")
        listing = os.path.join(args.build, "instructions.json")
        subprocess.run([script, args.build, "--runs", "1", "--json", listing], check=True,
                       stdout=subprocess.DEVNULL)
        with open(listing) as f:
            instr = json.load(f)

    print("## Parsing (time per file over the read+memchr floor; instructions per file)\n")
    row("shape", "size", *[f"{r} /floor" for r in READERS], "setwick /gkeyfile", "setwick Ir", "gkeyfile Ir",
        "floor Ir")
    row(*["---"] * (len(READERS) + 6))
    for shape in SHAPES + ["settings"]:
        floor = seconds(reads[f"read/{shape}/floor_memchr"])
        t = {r: seconds(reads[f"read/{shape}/{r}"]) for r in READERS}
        size = reads[f"read/{shape}/setwick"]["file_bytes"]
        row(shape, f"{size / 1e6:.2f} MB" if size > 1e5 else f"{size:.0f} B",
            *[f"{t[r] / floor:.2f}" for r in READERS], f"{t['setwick'] / t['gkeyfile']:.2f}",
            fmt_instr(instr.get(f"parse/{shape}/setwick")), fmt_instr(instr.get(f"parse/{shape}/gkeyfile")),
            fmt_instr(instr.get(f"parse/{shape}/floor_memchr")))

    print("\n## The settings file, per load (read into a sorted object, six values taken out)\n")
    row("library", "time", "instructions", "time /inih", "instructions /inih")
    row(*["---"] * 5)
    inih_t = seconds(reads["load/settings/inih"])
    inih_i = instr.get("load/settings/inih")
    for lib in ("setwick", "inih"):
        t = seconds(reads[f"load/settings/{lib}"])
        i = instr.get(f"load/settings/{lib}")
        row(lib, fmt_time(t), fmt_instr(i), f"{t / inih_t:.2f}", f"{i / inih_i:.2f}" if i and inih_i else "")
    row("floor (read+memchr)", fmt_time(seconds(reads["read/settings/floor_memchr"])),
        fmt_instr(instr.get("parse/settings/floor_memchr")), "", "")

    print("\n## Lookups over the typical file, 10,000 in a shuffled order (per lookup)\n")
    row("kind", "setwick sorted", "setwick indexed", "setwick unsorted", "gkeyfile get_value", "gkeyfile has_key",
        "sorted /get_value", "sorted Ir", "get_value Ir", "has_key Ir")
    row(*["---"] * 10)
    for kind in ("first", "steady"):
        t = {k: seconds(reads[f"lookup/{kind}/{k}"]) / 10000 for k in
             ("setwick_sorted", "setwick_indexed", "setwick_unsorted", "gkeyfile_get_value", "gkeyfile_has_key")}
        row(kind, *[fmt_time(v) for v in t.values()], f"{t['setwick_sorted'] / t['gkeyfile_get_value']:.2f}",
            fmt_instr(instr.get(f"lookup/{kind}/setwick_sorted")),
            fmt_instr(instr.get(f"lookup/{kind}/gkeyfile_get_value")),
            fmt_instr(instr.get(f"lookup/{kind}/gkeyfile_has_key")))

    print("\n## 100,000 puts into one section\n")
    row("order", "setwick", "gkeyfile", "setwick /gkeyfile", "setwick Ir per put", "gkeyfile Ir per put")
    row(*["---"] * 6)
    g = seconds(objects["GKeyFilePuts/100000"])
    for case, label in (("sorted_shuffled", "shuffled, sorted object"), ("sorted_in_order", "in order, sorted object"),
                        ("unsorted", "shuffled, unsorted object")):
        t = seconds(objects[f"SetwickPuts/{case}/100000"])
        row(label, fmt_time(t), fmt_time(g), f"{t / g:.2f}",
            fmt_instr(instr.get("puts/sorted_shuffled/setwick")) if case == "sorted_shuffled" else "",
            fmt_instr(instr.get("puts/shuffled/gkeyfile")) if case == "sorted_shuffled" else "")

    print("\n## Memory held after reading (heap over the file's size; heap per section or item)\n")
    row("shape", *[f"{r} heap/file" for r in READERS], "setwick heap/item", "gkeyfile heap/item")
    row(*["---"] * (len(READERS) + 3))
    for shape in SHAPES + ["short_lines"]:
        row(shape, *[f"{reads[f'read/{shape}/{r}']['heap/file']:.2f}" for r in READERS],
            f"{reads[f'read/{shape}/setwick']['heap/item']:.0f} B",
            f"{reads[f'read/{shape}/gkeyfile']['heap/item']:.0f} B")

    peaked = READERS + ["setwick_layout"]
    print("\n## Peak heap of a read over the heap it holds when done (usable bytes; peak over the file's size)\n")
    row("shape", *[f"{r} peak/held" for r in peaked], "setwick peak/file", "gkeyfile peak/file")
    row(*["---"] * (len(peaked) + 3))
    for shape in SHAPES + ["short_lines"]:
        found = {r: reads.get(f"read/{shape}/{r}", {}) for r in peaked}
        if "peak/held" not in found["setwick"]:
            continue  # a sanitizer build counts no peak
        row(shape, *[f"{found[r]['peak/held']:.2f}" if "peak/held" in found[r] else "" for r in peaked],
            f"{found['setwick']['peak/file']:.2f}", f"{found['gkeyfile']['peak/file']:.2f}")

    print("\n## A read that keeps the layout, beside the ordinary read (time, instructions, heap held)\n")
    row("shape", "time /ordinary", "instructions /ordinary", "heap/file", "ordinary heap/file", "added heap/file")
    row(*["---"] * 6)
    for shape in SHAPES:
        kept, plain = reads[f"read/{shape}/setwick_layout"], reads[f"read/{shape}/setwick"]
        ki, pi = instr.get(f"parse/{shape}/setwick_layout"), instr.get(f"parse/{shape}/setwick")
        row(shape, f"{seconds(kept) / seconds(plain):.2f}", f"{ki / pi:.2f}" if ki and pi else "",
            f"{kept['heap/file']:.2f}", f"{plain['heap/file']:.2f}", f"{kept['heap/file'] - plain['heap/file']:.2f}")

    print("\n## A million cycles of put, replace and remove on one object of 1,000 items (heap in use)\n")
    marks = ["heap@0k", "heap@250k", "heap@500k", "heap@750k", "heap@1000k"]
    row("library", *marks, "time per cycle")
    row(*["---"] * (len(marks) + 2))
    for name in ("SetwickChurn/unsorted", "SetwickChurn/sorted", "GKeyFileChurn"):
        b = next(v for k, v in objects.items() if k.startswith(name))
        row(name, *[f"{b[m] / 1024:.0f} KiB" for m in marks], fmt_time(seconds(b) / 1e6))

    if args.registry:
        regs = run_benchmarks(args.build, "registry_bench", "Registry(Read|Write)/30000/10")
        w = seconds(next(v for k, v in regs.items() if k.startswith("RegistryWrite/30000/10")))
        r = seconds(next(v for k, v in regs.items() if k.startswith("RegistryRead/30000/10")))
        print("\n## Key store, 30,000 sections of 10 items\n")
        row("write", "read", "read /write")
        row("---", "---", "---")
        row(fmt_time(w), fmt_time(r), f"{r / w:.2f}")


if __name__ == "__main__":
    sys.exit(main())
