#!/usr/bin/env python3
"""Pictures of the screens as a player sees them, for looking at the backdrops
behind every stage and at the title, game-over and clear pictures.

usage: scripts/screen-check.py BUILD_DIR OUT_DIR [STAGE...]
       scripts/screen-check.py --window BUILD_DIR OUT_DIR [STAGE...]

The first form puts each stage's play screen together from the trace runner's
draw list with the game's own pictures (the play screen is exactly that list):
at the stage's start and at the highest and the lowest camera its route
reaches. OUT_DIR gets stageN.png (the three side by side), sheet-K.png (ten
stages a page) and screens.png (the title, a game over and a clear). No stage
named: all 60.

The second form starts the real game of BUILD_DIR in an X window (under
xvfb-run, which it calls itself when there is no display) and takes the window's
picture: the title, each named stage at its start and after losing its life
(game over), and a clear on a scratch copy of the data whose stage 1 ends at
once. No stage named: the first stage of each backdrop and the tallest stages.

BUILD_DIR holds sorakake-headless and sorakake. Needs ImageMagick and IPAGothic
(texts in the put-together pictures are drawn with the game's font), and for
--window xvfb-run and xdotool.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")
FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
TITLE, PLAY = 1, 5
STAGES = 60
# One stage of each backdrop, and the ones whose camera climbs farthest.
WINDOW_STAGES = [1, 6, 11, 16, 21, 20, 27, 29, 42, 53]


def trace(headless, script):
    """The runner's frames for a key script, one dict at a time."""
    with subprocess.Popen([headless, "--script", script, "--data", DATA, "--draws"],
                          stdout=subprocess.PIPE, text=True) as runner:
        for line in runner.stdout:
            if line.startswith('{"frame"'):
                yield json.loads(line)


def drawn_in_play(frame, number):
    """A play frame of the stage that was drawn (not the title pass that took Enter)."""
    draws = frame["draws"]
    return (frame["scene"] == PLAY and frame["stage"] == number and draws
            and draws[0][1].startswith("画像/back"))


def moments(headless, number):
    """(label, cameraY, frame, draws) of the first play frame, of the first frame
    with the highest camera and of the first with the lowest, and the first
    cleared frame (None if the route does not clear)."""
    keys = os.path.join(ROOT, "stages", "routes", "stage%d.keys" % number)
    if not os.path.exists(keys):
        return [], None
    start = high = low = clear = None
    for frame in trace(headless, keys):
        if not drawn_in_play(frame, number):
            continue
        shot = (frame["cameraY"], frame["frame"], frame["draws"])
        start = start or shot
        if high is None or shot[0] < high[0]:
            high = shot
        if low is None or shot[0] > low[0]:
            low = shot
        if clear is None and frame["cleared"] == 1:
            clear = shot
    if start is None:
        return [], None
    return [("start",) + start, ("highest",) + high, ("lowest",) + low], clear


def see_through(cache, made, name):
    """The picture as a PNG whose exact-black pixels are transparent, as the game draws it."""
    if name not in made:
        made[name] = os.path.join(cache, "picture%d.png" % len(made))
        subprocess.run(["convert", os.path.join(DATA, name), "-alpha", "set", "-fuzz", "0",
                        "-transparent", "#000000", made[name]], check=True)
    return made[name]


def mvg_quote(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def composite(cache, made, draws, out):
    """Draws the list onto a black 640 x 480 screen, as the game does."""
    lines = []
    for d in draws:
        if d[0] == "image":
            _, name, x1, y1, x2, y2, _flag = d
            on_screen = x2 > 0 and y2 > 0 and x1 < 640 and y1 < 480  # ImageMagick refuses the rest
            if on_screen and os.path.exists(os.path.join(DATA, name)):
                lines.append("image over %d,%d %d,%d %s" % (x1, y1, x2 - x1, y2 - y1,
                                                           mvg_quote(see_through(cache, made, name))))
        else:
            _, x, y, text, r, g, b = d
            lines.append("fill rgb(%d,%d,%d) font %s font-size 16 text %d,%d %s" %
                         (r, g, b, mvg_quote(FONT), x, y + 14, mvg_quote(text)))
    subprocess.run(["convert", "-size", "640x480", "xc:black", "-draw", "\n".join(lines), out], check=True)


def side_by_side(tiles, out, across):
    """tiles: (caption, picture) pairs."""
    args = []
    for caption, path in tiles:
        args += ["-label", caption, path]
    subprocess.run(["montage", *args, "-tile", "%dx" % across, "-geometry", "+4+4", "-background", "#303030",
                    "-fill", "white", "-font", FONT, out], check=True)


def pages(sheets, out_dir):
    for first in range(0, len(sheets), 10):
        subprocess.run(["montage", *sheets[first:first + 10], "-tile", "1x", "-geometry", "960x+0+2",
                        "-background", "#303030", os.path.join(out_dir, "sheet-%d.png" % (first // 10 + 1))],
                       check=True)


def from_traces(build, out_dir, stages):
    headless = os.path.join(build, "sorakake-headless")
    sheets, clear = [], None
    with tempfile.TemporaryDirectory() as cache:
        made = {}
        for number in stages:
            shots, cleared = moments(headless, number)
            if not shots:
                print("stage %d: no route, nothing to show" % number)
                continue
            clear = clear or (number, cleared)
            tiles = []
            for label, camera, frame, draws in shots:
                path = os.path.join(cache, "s%d-%s.png" % (number, label))
                composite(cache, made, draws, path)
                tiles.append(("stage %d %s: frame %d, cameraY %d" % (number, label, frame, camera), path))
            sheets.append(os.path.join(out_dir, "stage%d.png" % number))
            side_by_side(tiles, sheets[-1], 3)
            print("stage %d: %s (cameraY %d .. %d)" % (number, sheets[-1], shots[1][1], shots[2][1]))
        pages(sheets, out_dir)

        # The title, a game over (the life lost at once) and the first clear seen.
        lose = os.path.join(cache, "lose.keys")
        with open(lose, "w") as f:
            f.write("1 Enter\n4\n1 K\n20\n")
        frames = list(trace(headless, lose))
        screens = [("title", frames[0]["draws"]), ("game over", frames[-1]["draws"])]
        if clear and clear[1]:
            screens.append(("clear, stage %d" % clear[0], clear[1][2]))
        tiles = []
        for caption, draws in screens:
            tiles.append((caption, os.path.join(cache, caption.replace(" ", "_").replace(",", "") + ".png")))
            composite(cache, made, draws, tiles[-1][1])
        side_by_side(tiles, os.path.join(out_dir, "screens.png"), 3)
        print("title, game over and clear: %s" % os.path.join(out_dir, "screens.png"))


def stage_keys(number):
    """Title taps from stage 1 to `number`: Down steps five, Right one."""
    down, right = divmod(number - 1, 5)
    return ["Down"] * down + ["Right"] * right


def in_window(build, out_dir, stages):
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    import realwindow as rw

    def shoot(window, name):
        path = os.path.join(out_dir, name + ".png")
        subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
        print(path)

    def play(data, work, shots):
        """Starts the game on `data` in the folder `work` and runs `shots(window)`."""
        game = subprocess.Popen([os.path.join(build, "sorakake")], cwd=work,
                                env=dict(os.environ, SDL_AUDIODRIVER="dummy",
                                         ASAN_OPTIONS="detect_leaks=0"),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = rw.window_of_process(game.pid)
            time.sleep(1.5)
            shots(window)
        finally:
            rw.stop(game)

    def every_stage(window):
        shoot(window, "window-title")
        for number in stages:
            for key in stage_keys(number):
                rw.tap(window, key)
            rw.tap(window, "Return")
            time.sleep(1.0)
            shoot(window, "window-stage%d-start" % number)
            rw.tap(window, "k")
            time.sleep(0.5)
            shoot(window, "window-stage%d-gameover" % number)
            rw.tap(window, "g")
            time.sleep(0.5)
            for key in stage_keys(number):  # back to stage 1
                rw.tap(window, {"Down": "Up", "Right": "Left"}[key])

    def clear(window):
        rw.tap(window, "Return")
        time.sleep(0.5)
        rw.hold(window, "Right", 1.0)
        time.sleep(0.5)
        shoot(window, "window-clear")

    play(DATA, DATA, every_stage)
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "data")
        shutil.copytree(DATA, copy)
        # Stage 1 as a floor with the start at its left and the goal three cells on.
        rows = [[255] * 20 for _ in range(15)]
        rows[12][2], rows[12][5] = 128, 65
        rows[13], rows[14] = [1] * 20, [1] * 20
        with open(os.path.join(copy, "stage", "stage1.txt"), "w") as f:
            f.write("20,15,3600\n" + "".join(",".join(map(str, r)) + ",\n" for r in rows))
        play(copy, copy, clear)


def main():
    args = sys.argv[1:]
    window = bool(args) and args[0] == "--window"
    if window:
        args = args[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    build, out_dir = os.path.abspath(args[0]), os.path.abspath(args[1])
    stages = [int(s) for s in args[2:]]
    if any(not 1 <= s <= STAGES for s in stages):
        sys.exit("stages are numbered 1 to %d" % STAGES)
    os.makedirs(out_dir, exist_ok=True)
    if not window:
        from_traces(build, out_dir, stages or list(range(1, STAGES + 1)))
    elif not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable,
                               os.path.abspath(__file__), "--window", build, out_dir] + args[2:])
    else:
        in_window(build, out_dir, stages or WINDOW_STAGES)


if __name__ == "__main__":
    main()
