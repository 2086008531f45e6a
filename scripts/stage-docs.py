#!/usr/bin/env python3
"""Writes docs/STAGES.md (one line per stage, with its checkpoints, and the
notes on the scripted traps) and the stage gallery docs/stages/stageN.png
from the stage sources, their compiled files and their route scripts.

usage: scripts/stage-docs.py BUILD_DIR
BUILD_DIR holds tools/sorakake-routecheck and tools/sorakake-stageview.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def header(path):
    """name, idea, mechanics and time line of a stage source."""
    info = {"name": "", "idea": "", "builds_on": "", "mechanics": "", "time": "", "triggers": []}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "---":
                break
            m = re.match(r"name:\s*(.*)", line)
            if m:
                info["name"] = m.group(1)
            m = re.match(r"#\s*idea:\s*(.*)", line)
            if m:
                info["idea"] = m.group(1)
            m = re.match(r"#\s*builds on:\s*(.*)", line)
            if m:
                info["builds_on"] = m.group(1)
            m = re.match(r"#\s*trigger:\s*(.*)", line)
            if m:
                info["triggers"].append(m.group(1))
            m = re.match(r"#\s*(introduces|combines):\s*(.*)", line)
            if m:
                info["mechanics"] = (m.group(1) + ": " + m.group(2)) if m.group(1) == "combines" else m.group(2)
    return info


def route_run(routecheck, number):
    """The play frame of the clear (None if the route does not clear), every
    checkpoint of the stage by (row, col) as the stage source has it, and the
    play frame in which the route first takes each: the route checker's replay, which the tests
    of the committed routes use too."""
    keys = os.path.join(ROOT, "stages", "routes", "stage%d.keys" % number)
    cells, taken = [], {}
    if not os.path.exists(keys):
        return None, cells, taken
    out = subprocess.run([routecheck, str(number), keys, "--data", os.path.join(ROOT, "data"), "--no-margin"],
                         capture_output=True, text=True).stdout
    frames = None
    for line in out.splitlines():
        m = re.match(r"clears: play frame (\d+)$", line)
        if m:
            frames = int(m.group(1))
        m = re.match(r"checkpoint (\d+),(\d+): (?:play frame (\d+)|never)$", line)
        if m:
            cells.append((int(m.group(1)), int(m.group(2))))
            if m.group(3):
                taken[cells[-1]] = int(m.group(3))
    return frames, cells, taken


def checkpoints_text(cells, taken, frames):
    """How many checkpoints, and where: the column, and how far into the route it is taken."""
    if not cells:
        return "none"

    def when(cell):
        return taken.get(cell)

    places = []
    for row, col in sorted(cells, key=lambda c: when(c) or 1 << 30):
        if frames and when((row, col)):
            places.append("col %d (%d %%)" % (col, round(100 * when((row, col)) / frames)))
        else:
            places.append("col %d (off the route)" % col)
    return "%d: %s" % (len(cells), ", ".join(places))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    routecheck = os.path.join(build, "tools", "sorakake-routecheck")
    stageview = os.path.join(build, "tools", "sorakake-stageview")
    gallery = os.path.join(ROOT, "docs", "stages")
    os.makedirs(gallery, exist_ok=True)
    lines = [
        "# The stages",
        "",
        "Every stage is proven clearable: its hand route in `stages/routes/` is replayed",
        "to a clear by the tests, also with any one press a frame early or late, and the",
        "route finder's own route in `stages/routes/found/` passes every cell the stage marks",
        "as its idea. Route length is in play frames (60 a second), counted from the first",
        "frame after the title's Enter; a checkpoint's share is how far into the route it is",
        "first taken. Builds on: the earlier stage whose idea the stage builds on.",
        "",
        "| # | Name | Idea | Builds on | Mechanics | Size | Time limit | Route | Checkpoints |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    traps = []
    for number in range(1, 61):
        source = os.path.join(ROOT, "stages", "stage%d.map" % number)
        compiled = os.path.join(ROOT, "data", "stage", "stage%d.txt" % number)
        if not os.path.exists(source) or not os.path.exists(compiled):
            lines.append("| %d | (missing) | | | | | | | |" % number)
            continue
        info = header(source)
        with open(compiled) as f:
            width, height, time_limit = (int(v) for v in f.readline().strip().split(","))
        frames, cells, taken = route_run(routecheck, number)
        route = "%d (%.1f s, %d %% of the limit)" % (frames, frames / 60, round(100 * frames / time_limit)) \
            if frames else "no clear"
        lines.append("| %d | [%s](stages/stage%d.png) | %s | %s | %s | %d x %d | %d (%d s) | %s | %s |" % (
            number, info["name"], number, info["idea"], info["builds_on"], info["mechanics"], width, height,
            time_limit, time_limit // 60, route, checkpoints_text(cells, taken, frames)))
        if info["triggers"]:
            traps.append((number, info["name"], info["triggers"]))
        if os.path.exists(stageview):
            subprocess.run([stageview, "--data", os.path.join(ROOT, "data"), "--scale", "4",
                            compiled, os.path.join(gallery, "stage%d.png" % number)],
                           capture_output=True)
    if traps:
        lines += ["", "## The scripted traps", "",
                  "Stages 11 to 13 share three traps built into the game: two spikes that grow when",
                  "the hero stands on a certain column, and a lift. What the player sees before each fires:", ""]
        for number, name, notes in traps:
            lines.append("**%d, %s**" % (number, name))
            lines.append("")
            lines += ["- " + note for note in notes]
            lines.append("")
        while lines[-1] == "":
            lines.pop()
    with open(os.path.join(ROOT, "docs", "STAGES.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
