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
xvfb-run, which it calls itself when there is no display) on a scratch copy of
the data and takes the window's picture: the title; each named stage at its
start and after losing its life (game over), and started again where its route
stood at the highest and at the lowest camera (the start moved there, so the
screen is near, not exactly, that frame); and a clear, on a stage 1 whose goal
is three steps away. Each stage is played from a slot a few title keys away
that shows its backdrop (its file copied there), as taps can go astray on a busy
machine. No stage named: one of each backdrop, the tallest stages, and some with
pits and dips.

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
# One stage of each backdrop, the ones whose camera climbs farthest, and some with
# pits and shallow dips.
WINDOW_STAGES = [1, 6, 11, 16, 21, 12, 20, 27, 42, 53, 29, 31, 34]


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
    """The first play frame, the first frame with the highest camera and the
    first with the lowest (each a dict: label, frame, cameraY, the hero's x and
    y, draws), and the first cleared frame (None if the route does not clear)."""
    keys = os.path.join(ROOT, "stages", "routes", "stage%d.keys" % number)
    if not os.path.exists(keys):
        return [], None
    start = high = low = clear = None
    for frame in trace(headless, keys):
        if not drawn_in_play(frame, number):
            continue
        shot = {k: frame[k] for k in ("frame", "cameraY", "x", "y", "draws")}
        start = start or shot
        if high is None or shot["cameraY"] < high["cameraY"]:
            high = shot
        if low is None or shot["cameraY"] > low["cameraY"]:
            low = shot
        if clear is None and frame["cleared"] == 1:
            clear = shot
    if start is None:
        return [], None
    return [dict(start, label="start"), dict(high, label="highest"), dict(low, label="lowest")], clear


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
            for shot in shots:
                path = os.path.join(cache, "s%d-%s.png" % (number, shot["label"]))
                composite(cache, made, shot["draws"], path)
                tiles.append(("stage %d %s: frame %d, cameraY %d" % (number, shot["label"], shot["frame"],
                                                                   shot["cameraY"]), path))
            sheets.append(os.path.join(out_dir, "stage%d.png" % number))
            side_by_side(tiles, sheets[-1], 3)
            print("stage %d: %s (cameraY %d .. %d)" % (number, sheets[-1], shots[1]["cameraY"],
                                                        shots[2]["cameraY"]))
        pages(sheets, out_dir)

        # The title, a game over (the life lost at once) and the first clear seen.
        lose = os.path.join(cache, "lose.keys")
        with open(lose, "w") as f:
            f.write("1 Enter\n4\n1 K\n20\n")
        frames = list(trace(headless, lose))
        screens = [("title", frames[0]["draws"]), ("game over", frames[-1]["draws"])]
        if clear and clear[1]:
            screens.append(("clear, stage %d" % clear[0], clear[1]["draws"]))
        tiles = []
        for caption, draws in screens:
            tiles.append((caption, os.path.join(cache, caption.replace(" ", "_").replace(",", "") + ".png")))
            composite(cache, made, draws, tiles[-1][1])
        side_by_side(tiles, os.path.join(out_dir, "screens.png"), 3)
        print("title, game over and clear: %s" % os.path.join(out_dir, "screens.png"))


# Title keys are taps, and a loaded machine can lose or double one, so each stage is
# played from a stand-in slot that shows the same backdrop (its file copied there):
# stage 1, 6, 11, 16 or 21, reached by Down taps. Each Down lands on the next backdrop, so
# a lost or doubled tap shows another backdrop, and the try is made again. (Slot 11's
# scripted traps act only at a few exact places, which a start does not reach in the
# moment before its picture.)
STAND_IN = {"画像/back01.jpg": 1, "画像/back02.jpg": 6, "画像/back03.jpg": 11, "画像/back04.bmp": 16,
            "画像/back05.jpg": 21}


def read_stage(path):
    """(header, rows of codes) of a stage file."""
    with open(path) as f:
        header = [int(v) for v in f.readline().split(",")[:3]]
        codes = [int(v) for v in f.read().replace("\n", ",").split(",") if v.strip()]
    width = header[0]
    return header, [codes[i:i + width] for i in range(0, len(codes), width)]


def write_stage(path, header, rows):
    with open(path, "w") as f:
        f.write(",".join(map(str, header)) + "\n" + "".join(",".join(map(str, r)) + ",\n" for r in rows))


def start_at(header, rows, row, col):
    """The stage with its start moved to the empty cell nearest (row, col), or None."""
    for dr, dc in [(0, 0), (-1, 0), (0, -1), (0, 1), (-1, -1), (-1, 1), (-2, 0)]:
        r, c = row + dr, col + dc
        if 0 <= r < len(rows) and 0 <= c < header[0] and rows[r][c] == 255:
            moved = [[255 if code == 128 else code for code in line] for line in rows]
            moved[r][c] = 128
            return moved
    return None


def in_window(build, out_dir, stages):
    headless = os.path.join(build, "sorakake-headless")
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    import realwindow as rw

    def shoot(window, name):
        path = os.path.join(out_dir, name + ".png")
        subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
        print(path)

    def play(data, shots, tries=5):
        """Starts the game in the data folder `data` and runs `shots(window)`, again
        (up to `tries` times) while the window does not come or `shots` says False."""
        for _ in range(tries):
            # A runtime folder of its own keeps its one-copy lock apart from any other game.
            with open(os.path.join(runtime, "stderr"), "w") as err:
                game = subprocess.Popen([os.path.join(build, "sorakake")], cwd=data, stdout=err, stderr=err,
                                        env=dict(os.environ, SDL_AUDIODRIVER="dummy",
                                                 ASAN_OPTIONS="detect_leaks=0", XDG_RUNTIME_DIR=runtime))
            try:
                window = rw.window_of_process(game.pid)
                # The game pauses without the focus, and keys sent before it has it are lost.
                rw.run("xdotool", "windowfocus", "--sync", window)
                rw.poll("the focus", lambda: rw.xdo("getwindowfocus").strip() == window)
                rw.poll("the first frame", lambda: rw.Picture.of_window(window).mean() > 10)
                time.sleep(0.5)
                if shots(window) is not False:
                    return True
            except rw.Failure as e:
                with open(os.path.join(runtime, "stderr")) as err:
                    print("the game: %s; it said: %s" % (e, err.read()[-500:]))
            finally:
                rw.stop(game)
        return False

    def tap(window, key):
        rw.tap(window, key, 0.1)
        time.sleep(0.15)  # a gap of a few frames, even in a slow (sanitised) build

    def shows(picture, backdrop):
        """The share of the window's pixels that are the backdrop's own."""
        same = total = 0
        for y in range(0, 480, 8):
            for x in range(0, 640, 8):
                total += 1
                same += max(abs(a - b) for a, b in zip(picture.pixel(x, y), backdrop.pixel(x, y))) <= 12
        return same / total

    def start(backdrop, name, lose=False):
        """From a fresh title, the stand-in slot started and its picture taken (tried
        again while it does not show the backdrop); then, if asked, the one life
        lost and the game over taken."""
        slot = STAND_IN[backdrop]
        keys = ["Down"] * ((slot - 1) // 5)
        picture = rw.Picture.load(os.path.join(DATA, backdrop))

        def shots(window):
            for key in keys:
                tap(window, key)
            tap(window, "Return")
            time.sleep(0.2)  # before a start in mid-air has fallen far
            share = shows(rw.Picture.of_window(window), picture)
            if share < 0.2:
                shoot(window, name + "-astray")
                print("%s: %d%% of the backdrop seen; again" % (name, 100 * share))
                return False
            shoot(window, name)
            if lose:
                tap(window, "k")
                time.sleep(0.3)
                shoot(window, name.replace("-start", "-gameover"))
            return True
        return slot, shots

    def play_as(data, number, grid, header, shots_of):
        slot, shots = shots_of
        write_stage(os.path.join(data, "stage", "stage%d.txt" % slot), header, grid)
        if not play(data, shots):
            print("stage %d: every try went astray; no picture" % number)

    def clear(window):
        tap(window, "Return")
        rw.hold(window, "Right", 1.0)
        time.sleep(0.5)
        shoot(window, "window-clear")

    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "data")  # a copy, whose stage files are changed
        shutil.copytree(DATA, data)
        runtime = os.path.join(scratch, "run")
        os.mkdir(runtime, 0o700)
        play(data, lambda window: shoot(window, "window-title"))
        for number in stages:
            header, rows = read_stage(os.path.join(DATA, "stage", "stage%d.txt" % number))
            shots, _ = moments(headless, number)
            if not shots:
                print("stage %d: no route, nothing to show" % number)
                continue
            backdrop = shots[0]["draws"][0][1]
            play_as(data, number, rows, header, start(backdrop, "window-stage%d-start" % number, lose=True))
            # Started where its route stood at the highest and at the lowest camera.
            for shot in shots[1:]:
                if shot["cameraY"] == shots[0]["cameraY"]:
                    continue
                moved = start_at(header, rows, shot["y"] // 32, shot["x"] // 32)
                if moved:
                    play_as(data, number, moved, header,
                            start(backdrop, "window-stage%d-%s" % (number, shot["label"])))
                else:
                    print("stage %d: no empty cell to start from at the %s camera" % (number, shot["label"]))
            shutil.copytree(os.path.join(DATA, "stage"), os.path.join(data, "stage"), dirs_exist_ok=True)
        # Stage 1 as a floor with the start at its left and the goal three cells on.
        rows = [[255] * 20 for _ in range(15)]
        rows[12][2], rows[12][5] = 128, 65
        rows[13], rows[14] = [1] * 20, [1] * 20
        write_stage(os.path.join(data, "stage", "stage1.txt"), [20, 15, 3600], rows)
        play(data, clear)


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
