#!/usr/bin/env python3
"""ratios.py RESULTS.json A/B...

Prints hyperfine's medians of one run as ratios A / B (ours / peer: below 1 is faster), with
both medians in seconds. A and B are the names given to hyperfine with -n.
"""
import json
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    with open(sys.argv[1], encoding="utf-8") as fh:
        median = {r["command"]: r["median"] for r in json.load(fh)["results"]}
    pairs = [p.split("/", 1) for p in sys.argv[2:]]
    width = max(len(f"{a} / {b}") for a, b in pairs)
    for a, b in pairs:
        label = f"{a} / {b}"
        print(f"  {label:{width}s}  {median[a] / median[b]:5.2f}"
              f"  ({median[a]:.3f} s / {median[b]:.3f} s)")


if __name__ == "__main__":
    main()
