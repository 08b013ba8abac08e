#!/usr/bin/env python3
"""Holds the source tree to the layer table in cmake/Layers.cmake.

Fails (exit 1, one line per fault as FILE:LINE: message) when
  - a row lists a library that is not a row below it (an upward or unknown dependency),
  - a library's source includes a header of a row it does not list (upward or undeclared),
  - a row lists a library that none of its sources includes,
  - a header lives in a folder that is no row of the table,
  - a test under tests/DIR includes a header of a row that DIR's library does not reach
    (the test program links only that library and what it needs),
  - a file outside the top row, its tests and the executables' folder (app/) includes a header
    of the top row: the start-up layer is for the executables alone.
Only quoted includes count; system headers (<...>) are the table's external dependencies.
"""
import argparse
import os
import re
import sys

ROW = re.compile(r"^\s*kv_library\(\s*(\S+)\s+(\S+)\s*(?:DEPS([^)]*))?\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_EXT = (".cpp", ".c", ".h")


def read_table(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    rows = []
    for m in ROW.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        deps = (m.group(3) or "").split()
        rows.append({"name": "kv_" + m.group(1), "dir": m.group(2).rstrip("/"),
                     "deps": [d for d in deps if d.startswith("kv_")], "line": line})
    return rows


def sources(folder):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder)
                  if f.endswith(SOURCE_EXT) and os.path.isfile(os.path.join(folder, f)))


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            m = INCLUDE.match(text)
            if m:
                yield number, m.group(1)


def tree_sources(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        for f in sorted(files):
            if f.endswith(SOURCE_EXT):
                yield os.path.join(top, f)


def check(root, table, executables="app"):
    faults = []
    table_rel = os.path.relpath(table, root)
    rows = read_table(table)
    by_dir = {r["dir"]: r for r in rows}
    rank = {r["name"]: i for i, r in enumerate(rows)}
    by_name = {r["name"]: r for r in rows}

    def fault(path, line, message):
        faults.append(f"{os.path.relpath(path, root) if os.path.isabs(path) else path}:{line}: {message}")

    for r in rows:
        for d in r["deps"]:
            if d not in rank:
                fault(table_rel, r["line"], f"{r['name']} lists {d}, which is no row of the table")
            elif rank[d] >= rank[r["name"]]:
                fault(table_rel, r["line"], f"{r['name']} lists {d}, which is not below it")

    def owner(header):
        return by_dir.get(os.path.dirname(header))

    def reach(name, seen=None):
        seen = set() if seen is None else seen
        if name in seen or name not in by_name:
            return seen
        seen.add(name)
        for d in by_name[name]["deps"]:
            reach(d, seen)
        return seen

    # Library folders: includes match the declared rows exactly.
    for r in rows:
        folder = os.path.join(root, r["dir"])
        files = sources(folder)
        if not files:
            continue
        used = set()
        for path in files:
            for line, inc in includes(path):
                if os.path.exists(os.path.join(folder, inc)) and "/" not in inc:
                    continue  # a neighbour in the same folder
                o = owner(inc)
                if o is None:
                    if os.path.exists(os.path.join(root, inc)):
                        fault(path, line, f'"{inc}" lies in a folder that is no row of {table_rel}')
                    continue
                if o is r:
                    continue
                used.add(o["name"])
                if rank[o["name"]] > rank[r["name"]]:
                    fault(path, line, f'upward include "{inc}": {o["name"]} stands above {r["name"]}')
                elif o["name"] not in r["deps"]:
                    fault(path, line, f'"{inc}" is in {o["name"]}, which {r["name"]} does not list')
        for d in r["deps"]:
            if d in rank and d not in used:
                fault(table_rel, r["line"], f"{r['name']} lists {d} but includes none of its headers")

    # Tests: tests/DIR includes only what DIR's library reaches.
    tests = os.path.join(root, "tests")
    for r in rows:
        tdir = os.path.join(tests, r["dir"])
        if not os.path.isdir(tdir):
            continue
        allowed = reach(r["name"])
        for sub in ("", "display", "root"):
            for path in sources(os.path.join(tdir, sub)):
                for line, inc in includes(path):
                    o = owner(inc)
                    if o is None or os.path.exists(os.path.join(tests, inc)):
                        continue
                    if o["name"] not in allowed:
                        fault(path, line, f'test includes "{inc}" of {o["name"]}, which {r["name"]} '
                                          f"does not reach (a test program links only its folder's library)")
    # The top row is for the executables: elsewhere (the tools, benchmarks, fuzz targets, the
    # tests outside a row's folder) nothing includes it. Rows and their tests are checked above.
    if rows:
        top = rows[-1]
        checked = set(by_dir)
        checked |= {os.path.join("tests", d, sub).rstrip(os.sep) for d in by_dir for sub in ("", "display", "root")}
        for path in tree_sources(root):
            rel = os.path.relpath(path, root)
            if os.path.dirname(rel) in checked or rel.startswith(executables + os.sep):
                continue
            for line, inc in includes(path):
                if owner(inc) is top:
                    fault(path, line, f'"{inc}" is in {top["name"]}, the top row, which only '
                                      f"{executables}/ includes")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", default=None)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    table = args.table or os.path.join(root, "cmake", "Layers.cmake")
    faults = check(root, table)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} fault(s) against the layer table", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
