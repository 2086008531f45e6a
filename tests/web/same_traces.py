#!/usr/bin/env python3
"""The trace runner built for node prints exactly what the native one prints.

usage: same_traces.py NATIVE_RUNNER WEB_RUNNER ROUTES_DIR DATA_DIR

Every committed route (stageN.keys) is played by both runners on DATA_DIR,
plain and with --draws --apples, and their status, output and messages must be
byte for byte the same; so must their answers to bad arguments and scripts.
The web runner is the same game code compiled by emscripten, so this is the
evidence that the browser plays the very same frames.
"""
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def run(command, cwd):
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, stdout=out, stderr=err, cwd=cwd).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


def first_difference(a, b):
    lines_a, lines_b = a.split(b"\n"), b.split(b"\n")
    for i, (x, y) in enumerate(zip(lines_a, lines_b)):
        if x != y:
            return "line %d:\n  native: %.300r\n  web:    %.300r" % (i + 1, x, y)
    return "one output stops at line %d, the other goes on" % (min(len(lines_a), len(lines_b)) + 1)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    native, web, routes, data = (os.path.abspath(a) for a in argv[1:])
    node = ["node", web]
    scratch = tempfile.mkdtemp(prefix="sorakake-web-traces-")
    bad_script = os.path.join(scratch, "bad.keys")
    with open(bad_script, "w") as f:
        f.write("3 Right\n2 Jump\n")

    routes_found = sorted(
        (int(m.group(1)), os.path.join(routes, name))
        for name in os.listdir(routes)
        if (m := re.fullmatch(r"stage([1-9][0-9]*)\.keys", name)))
    if not routes_found:
        sys.exit("same_traces.py: no routes in " + routes)

    cases = []
    for number, script in routes_found:
        cases.append(("stage %d" % number, ["--script", script, "--data", data]))
        cases.append(("stage %d --draws --apples" % number,
                      ["--script", script, "--data", data, "--draws", "--apples"]))
    first = routes_found[0][1]
    # A data folder with most files missing: no picture, sound or later stage
    # there, exactly as natively.
    sparse = os.path.join(scratch, "sparse")
    os.makedirs(os.path.join(sparse, "stage"))
    os.makedirs(os.path.join(sparse, "画像"))
    os.symlink(os.path.join(data, "stage", "stage1.txt"), os.path.join(sparse, "stage", "stage1.txt"))
    os.symlink(os.path.join(data, "画像", "title.jpg"), os.path.join(sparse, "画像", "title.jpg"))
    with open(os.path.join(sparse, "画像", "床.bmp"), "wb") as f:
        f.write(b"BM" + b"\xff" * 60)  # a header no decoder should be given
    cases += [
        ("missing files", ["--script", first, "--data", sparse, "--draws"]),
        ("--watch", ["--script", first, "--data", data, "--watch", "10,10", "--watch", "5,299"]),
        ("no --script", ["--data", data]),
        ("a missing script", ["--script", os.path.join(scratch, "none.keys"), "--data", data]),
        ("an unknown key", ["--script", bad_script, "--data", data]),
        ("a missing data folder", ["--script", first, "--data", os.path.join(scratch, "none")]),
        ("a cell off the grid", ["--script", first, "--watch", "100,0"]),
        ("an unknown option", ["--script", first, "--fast"]),
    ]

    def compare(case):
        name, args = case
        with ThreadPoolExecutor(2) as pool:
            mine = pool.submit(run, [native] + args, scratch)
            theirs = pool.submit(run, node + args, scratch)
            a, b = mine.result(), theirs.result()
        if a == b:
            return None
        if a[0] != b[0]:
            return "%s: status %d natively, %d in node (%s)" % (name, a[0], b[0], b[2][-300:].decode(errors="replace"))
        if a[2] != b[2]:
            return "%s: messages differ: %r / %r" % (name, a[2][-300:], b[2][-300:])
        return "%s: output differs at %s" % (name, first_difference(a[1], b[1]))

    failures = [f for f in map(compare, cases) if f]
    for failure in failures:
        print("DIFFERENT " + failure)
    print("%d passed, %d failed" % (len(cases) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
