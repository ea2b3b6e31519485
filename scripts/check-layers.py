#!/usr/bin/env python3
"""Checks that every source file includes only the layers its folder may use.

The layers, lowest first; a folder may include itself and the folders listed for it. A Qt
header anywhere but ui/ is refused too: the core is plain C++ and POSIX. Prints each broken
include as FILE:LINE and exits 1 when there is one.
"""
import os
import re
import sys

CORE = ["base", "records", "frontend", "settings", "archives", "search"]
ALLOWED = {
    "base": [],
    "records": ["base"],
    "frontend": ["base", "records"],
    "settings": ["base", "records", "frontend"],
    "archives": ["base", "records", "frontend", "settings"],
    "search": CORE[:5],
    # The three features stand side by side on the search layer; the text search also reads
    # the document filters' C interface.
    "duplicates": CORE,
    "textsearch": CORE + ["filters/FilterApi.h"],
    "disks": CORE,
    "results": CORE + ["duplicates", "textsearch", "disks"],
    "cli": CORE + ["duplicates", "textsearch", "disks", "results"],
    "ui": CORE + ["duplicates", "textsearch", "disks", "results"],
    # The filters link nothing of the core; they share only the inline UTF-8 encoder.
    "filters": ["base/Utf8Encode.h"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def allowed(layer, path):
    top = path.split("/", 1)[0]
    if top == layer:
        return True
    return any(path == rule or top == rule for rule in ALLOWED[layer])


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    broken = []
    for layer in ALLOWED:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quote, target = m.groups()
                        if quote == '"' and "/" in target and not allowed(layer, target):
                            broken.append(f"{rel}:{number}: {layer}/ may not include {target}")
                        if quote == "<" and layer != "ui" and re.match(r"Q[A-Za-z]+$|Qt", target):
                            broken.append(f"{rel}:{number}: Qt header {target} outside ui/")
    for b in broken:
        print(b)
    if broken:
        print(f"{len(broken)} include(s) break the layer order (see docs/ARCHITECTURE.md)")
        return 1
    print("Layers: every include keeps the order.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
