#!/usr/bin/python3
"""The include scan's table: the side doors it must refuse, and what it must let be.

usage: include_scan_test.py INCLUDE_SCAN

Each case is one file in an otherwise empty tree, scanned by INCLUDE_SCAN as
the tests scan the real one.
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCAN = None

REFUSED, ALLOWED = True, False

CASES = [
    # Up a folder: the file's own folder is searched first, so these compile.
    ("stagemodel/stage_probe.cpp", '#include "../state/rules.h"', REFUSED),
    ("platform/sdl/sdl_video.cpp", '#include "../../app/app.h"', REFUSED),
    ("app/keys.cpp", '#include "state/../gameplay/gameplay.h"', REFUSED),
    ("gameplay/motion.h", '#include <../state/rules.h>', REFUSED),
    ("tests/support.cpp", '#include "..\\\\state\\\\rules.h"', REFUSED),
    # From the root: anything at all.
    ("state/rules.h", '#include "/usr/include/SDL2/SDL.h"', REFUSED),
    # SDL from the system path, outside its backend.
    ("gameplay/motion.cpp", "#include <SDL2/SDL.h>", REFUSED),
    ("gameplay/motion.cpp", "#include <SDL.h>", REFUSED),
    ("presentation/sound.cpp", '#include "SDL_mixer.h"', REFUSED),
    ("app/start_game.cpp", "  #  include <SDL2/SDL_ttf.h>", REFUSED),
    ("platform/common/key_codes.cpp", "#include <SDL_scancode.h>", REFUSED),
    ("platform/headless/headless_backend.cpp", "#include <SDL.h>", REFUSED),
    ("platform/web/web_backend.cpp", "#include <SDL.h>", REFUSED),
    ("platform/sdlx/file.cpp", "#include <SDL.h>", REFUSED),
    ("tools/route/route_search.cpp", "#include <SDL_image.h>", REFUSED),
    ("bench/stage_bench.cpp", "#include <SDL.h>", REFUSED),
    # emscripten outside the web backend and the browser's entry.
    ("app/main.cpp", "#include <emscripten/emscripten.h>", REFUSED),
    ("app/web/helper.cpp", "#include <emscripten.h>", REFUSED),
    ("platform/sdl/sdl_video.cpp", "#include <emscripten/html5.h>", REFUSED),
    ("gameplay/motion.h", "#include <emscripten/html5.h>", REFUSED),
    # Their owners, and the ordinary way.
    ("platform/sdl/sdl_internal.h", "#include <SDL_mixer.h>", ALLOWED),
    ("tests/sdl/video_test.cpp", "#include <SDL.h>", ALLOWED),
    ("tests/e2e/key_probe.cpp", "#include <SDL.h>", ALLOWED),
    ("bench/render_bench.cpp", "#include <SDL.h>", ALLOWED),
    ("tools/stageview/stageview.cpp", "#include <SDL_image.h>", ALLOWED),
    ("platform/web/web_backend.cpp", "#include <emscripten/html5.h>", ALLOWED),
    ("app/web_main.cpp", "#include <emscripten/emscripten.h>", ALLOWED),
    ("stagemodel/stage_probe.cpp", '#include "stagemodel/stage.h"', ALLOWED),
    ("gameplay/motion.cpp", "#include <cstdint>", ALLOWED),
    ("gameplay/motion.cpp", '// #include "../state/rules.h" in a comment', ALLOWED),
    ("gameplay/notes.txt", '#include "../state/rules.h"', ALLOWED),
    # Not the project's source: build trees and node's packages.
    ("build-test/include/sorakake_state/x.h", '#include "../y.h"', ALLOWED),
    ("node_modules/some/x.h", "#include <SDL.h>", ALLOWED),
]


def scan(tree):
    return subprocess.run([sys.executable, SCAN, tree], capture_output=True, text=True)


class IncludeScan(unittest.TestCase):
    def test_table(self):
        for path, line, refused in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as tree:
                file = os.path.join(tree, path)
                os.makedirs(os.path.dirname(file), exist_ok=True)
                with open(file, "w", encoding="utf-8") as f:
                    f.write("// A file.\n\n" + line + "\n")
                result = scan(tree)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout + result.stderr)
                if refused:
                    # The file and the line of the include, for the reader to go to.
                    self.assertTrue(result.stdout.startswith(path + ":3: #include "), result.stdout)

    def test_every_refusal_is_listed(self):
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "gameplay"))
            with open(os.path.join(tree, "gameplay", "a.cpp"), "w", encoding="utf-8") as f:
                f.write('#include "../state/rules.h"\n#include "gameplay/gameplay.h"\n#include <SDL.h>\n')
            result = scan(tree)
            self.assertEqual(result.returncode, 1)
            self.assertEqual([line.split(" #include")[0] for line in result.stdout.splitlines()],
                             ["gameplay/a.cpp:1:", "gameplay/a.cpp:3:"])

    def test_no_tree_is_an_error(self):
        self.assertNotEqual(scan("/nonexistent/tree").returncode, 0)


if __name__ == "__main__":
    SCAN = sys.argv.pop(1)
    unittest.main()
