#!/usr/bin/python3
"""Closes the side doors of the layer build: refuses includes it cannot catch.

usage: include_scan.py SOURCE_DIR

Each layer is a library that offers only its own headers, so an include that
points the wrong way does not compile. Three kinds of include get past that:
a quoted include searches the including file's own folder first, so
"../state/rules.h" reaches any folder of the tree; an absolute path reaches
anything; and SDL's and emscripten's headers sit on the system path, where
every layer finds them. This scan refuses, in every C and C++ file of the tree:

- an include whose path goes up a folder (..) or starts at the root;
- an SDL header outside the SDL backend and the programs that test, measure or
  decode pictures with SDL (SDL_OWNERS);
- an emscripten header outside the web backend and the browser's entry
  (EMSCRIPTEN_OWNERS).

Prints FILE:LINE: what is wrong, for each, and ends with status 1 if any.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inc", ".ipp")

# Folders that hold no source of the project: build trees, node's packages,
# git's own.
SKIPPED_TOP = re.compile(r"^(build.*|node_modules|\.git)$")

# Where SDL's headers belong: a folder ends with "/".
SDL_OWNERS = (
    "platform/sdl/",  # the backend
    "tests/sdl/",  # its tests, on SDL's dummy drivers
    "tests/e2e/key_probe.cpp",  # its keyboard in a real window
    "bench/render_bench.cpp",  # its drawing
    "bench/pacing.cpp",  # its pacing
    "bench/bare_window.cpp",  # a bare SDL window to measure it against
    "bench/startup_probe.cpp",  # timing its start-up from inside SDL's calls
    # SDL_image as the picture decoder of a developer tool and of the asset checks.
    "tools/stageview/",
    "tests/tools/stageview_test.cpp",
    "tests/assets/icons_test.cpp",
)
EMSCRIPTEN_OWNERS = (
    "platform/web/",  # the backend
    "app/web_main.cpp",  # the browser's entry
)

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')


def owned_by(path, owners):
    return any(path.startswith(owner) if owner.endswith("/") else path == owner for owner in owners)


def judge(path, header):
    """What is wrong with `path` including `header`, or None."""
    parts = re.split(r"[/\\]", header)
    if ".." in parts:
        return ("goes up a folder, past the library's own headers; include it by its folder "
                "from the top of the tree, as the build offers it")
    if header.startswith(("/", "\\")):
        return "names a path from the root, past the library's own headers"
    if any(part.startswith("SDL") for part in parts) and not owned_by(path, SDL_OWNERS):
        return "is SDL's, which only the SDL backend and what tests or measures it may include"
    if any(part.startswith("emscripten") for part in parts) and not owned_by(path, EMSCRIPTEN_OWNERS):
        return "is emscripten's, which only the web backend and the browser's entry may include"
    return None


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        if folder == root:
            subfolders[:] = [s for s in subfolders if not SKIPPED_TOP.match(s)]
        subfolders[:] = [s for s in subfolders if s not in ("node_modules", ".git")]
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def scan(root):
    """Every refused include under `root`, as 'FILE:LINE: ...' lines."""
    refused = []
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                opening, header = match.groups()
                why = judge(path, header)
                if why:
                    closing = ">" if opening == "<" else '"'
                    refused.append(f"{path}:{number}: #include {opening}{header}{closing} {why}")
    return refused


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit(__doc__.strip().splitlines()[2])
    refused = scan(sys.argv[1])
    for line in refused:
        print(line)
    if refused:
        print(f"include_scan: {len(refused)} include(s) past the layers' headers", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
