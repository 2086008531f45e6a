#!/usr/bin/env python3
"""End-to-end checks of the real game in a real X window (run under xvfb-run).

usage: e2e.py CASE GAME DATA HEADLESS X11CLOSE [KEYPROBE]

The game is started in DATA as a player would start it; keys come from
xdotool, pictures from ImageMagick's import, sound from SDL's disk driver.
KEYPROBE (the backend's keyboard alone, in its own window) serves the
release case.
Where the screen is checked, what should be there comes from the headless
trace runner playing the same keys, so the check holds for any stage 1.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from realwindow import (Failure, Picture, check, poll, run, stop, tap, hold,  # noqa: E402,F401
                        window_with_caption)

CAPTION = "Sorakake\u3000ver1.02"


class Game:
    def __init__(self, game, data, env=None):
        log = os.path.join(data, "Log.txt")
        if os.path.exists(log):
            os.remove(log)
        full_env = dict(os.environ)
        full_env.update(env or {})
        self.log = log
        self.process = subprocess.Popen([game], cwd=data, env=full_env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.window = poll("the game window", self.find_window, timeout=20)
        run("xdotool", "windowfocus", self.window)
        # The first frames are on screen once the title picture is drawn.
        poll("the first frame", lambda: self.shot().mean() > 10, timeout=10)

    def find_window(self):
        if self.process.poll() is not None:
            out, err = self.process.communicate()
            said = ""
            if os.path.exists(self.log):
                with open(self.log, errors="replace") as f:
                    said = f.read()
            raise Failure("the game ended (status %d) before opening its window:\n%s\nLog.txt:\n%s" % (
                self.process.returncode, (out + err).decode(errors="replace"), said))
        return window_with_caption(CAPTION)

    def shot(self):
        return Picture.of_window(self.window)

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        info = run("xwininfo", "-id", self.window).stdout
        value = lambda name: int(info.split(name + ":")[1].split()[0])
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def tap(self, key, seconds=0.06):
        tap(self.window, key, seconds)

    def hold(self, key, seconds):
        hold(self.window, key, seconds)

    def close(self, x11_close):
        run(x11_close, self.window)
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end after its window was closed")

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()


def headless_draws(headless, data, script):
    """The draw calls of every frame of the headless game on this script."""
    with tempfile.NamedTemporaryFile("w", suffix=".keys", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        out = run(headless, "--script", path, "--data", data, "--draws").stdout
    finally:
        os.remove(path)
    return [json.loads(line) for line in out.splitlines() if line.startswith('{"frame"')]


def check_title_picture(shot, data):
    """Corners and the bottom edge of the window show the title picture of DATA."""
    title = Picture.load(os.path.join(data, "画像", "title.jpg"))
    for x, y in [(8, 8), (600, 20), (8, 440), (600, 440), (320, 460)]:
        diff = shot.region_difference(title, x, y, x, y, 16, 16)
        check(diff < 12, "title picture not drawn at (%d, %d): difference %.1f" % (x, y, diff))


def case_title(args):
    game = Game(args.game, args.data)
    try:
        geometry = run("xwininfo", "-id", game.window).stdout
        check("Width: 640" in geometry and "Height: 480" in geometry,
              "the client area is not 640 x 480:\n" + geometry)
        shot = game.shot()
        check_title_picture(shot, args.data)
        before = shot
        game.tap("Right")
        after = poll("the stage number to change",
                     lambda: (lambda s: s if s.region_difference(before, 20, 300, 20, 300, 160, 16) > 1 else None)(game.shot()))
        check(after.region_difference(before, 8, 8, 8, 8, 16, 16) < 1, "more than the stage number changed")
    finally:
        game.kill()


def case_play(args):
    script = "1 Enter\n3\n"
    frames = headless_draws(args.headless, args.data, script)
    play = frames[-1]
    check(play["scene"] == 5, "the headless game did not reach play")
    floor = Picture.load(os.path.join(args.data, "画像", "床.bmp"))
    hero = Picture.load(os.path.join(args.data, "画像", "主人公.bmp"))
    tiles = [d for d in play["draws"] if d[0] == "image" and d[1] == "画像/床.bmp"
             and 0 <= d[2] and d[4] <= 640 and 0 <= d[3] and d[5] <= 480]
    check(tiles, "stage 1 shows no whole floor tile on its first screen")
    player = [d for d in play["draws"] if d[1] == "画像/主人公.bmp"][0]

    game = Game(args.game, args.data)
    try:
        game.tap("Return")
        time.sleep(0.3)
        shot = game.shot()
        background = Picture.load(os.path.join(args.data, "画像", "back01.jpg"))
        check(shot.region_difference(background, 300, 100, 300, 100, 8, 8) < 20 or
              shot.region_difference(background, 10, 200, 10, 200, 8, 8) < 20,
              "the play background is not drawn")
        for tile in tiles[:8]:
            diff = shot.region_difference(floor, tile[2], tile[3], 0, 0, 32, 32, skip_black=True)
            check(diff < 8, "floor tile not drawn at (%d, %d): difference %.1f" % (tile[2], tile[3], diff))
        px, py = player[2], player[3]
        start = shot.region_difference(hero, max(px, 0), max(py, 0), 0, 0, 32, 32, skip_black=True)
        check(start < 8, "the player is not drawn at (%d, %d): difference %.1f" % (px, py, start))
        game.hold("Right", 0.5)
        game.tap("Up")
        time.sleep(0.2)
        moved = game.shot().region_difference(hero, max(px, 0), max(py, 0), 0, 0, 32, 32, skip_black=True)
        check(moved > 20, "the player did not move (difference %.1f where it stood)" % moved)
    finally:
        game.kill()


def case_resize(args):
    game = Game(args.game, args.data)
    try:
        run("xdotool", "windowmove", "--sync", game.window, "0", "0")
        run("xdotool", "windowsize", "--sync", game.window, "1280", "720")

        def letterboxed():
            with tempfile.TemporaryDirectory() as tmp:
                path = os.path.join(tmp, "root.png")
                subprocess.run(["import", "-window", "root", "-crop", "1280x720+0+0", path],
                               capture_output=True, check=True)
                shot = Picture.load(path)
            bars = [shot.pixel(x, y) for x in (0, 80, 159, 1120, 1200, 1279) for y in (0, 360, 719)]
            inside = [shot.pixel(x, y) for x in (160, 640, 1119) for y in (10, 360, 710)]
            if all(p == (0, 0, 0) for p in bars) and any(sum(p) > 60 for p in inside):
                return shot
            return None

        poll("a 960 x 720 picture between black bars", letterboxed, timeout=10)
    finally:
        game.kill()


def case_instance(args):
    first = Game(args.game, args.data)
    try:
        second = subprocess.Popen([args.game], cwd=args.data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            status = second.wait(timeout=5)
        except subprocess.TimeoutExpired:
            second.kill()
            raise Failure("a second copy kept running")
        check(status == 0, "the second copy ended with status %d" % status)
        check(first.process.poll() is None, "the first copy ended too")
        status = first.close(args.x11_close)
        check(status == 0, "closing the window ended the game with status %d" % status)
        log = os.path.join(args.data, "Log.txt")
        check(os.path.exists(log) and os.path.getsize(log) > 0, "no Log.txt in the working folder")
    finally:
        first.kill()


def screen_shot():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "root.png")
        subprocess.run(["import", "-window", "root", path], capture_output=True, check=True)
        return Picture.load(path)


def shows_title(shot, title, x=0, y=0):
    """Whether the title picture's corners and bottom edge are at (x, y) in shot."""
    return all(shot.region_difference(title, x + px, y + py, px, py, 16, 16) < 12
               for px, py in [(8, 8), (600, 20), (8, 440), (600, 440), (320, 460)])


def case_release(args):
    """Right held past the keyboard's autorepeat delay and let go, again and
    again: the frame that receives the release never still has Right down.
    The backend alone, since the hero's 4 pixels are hard to tell on screen."""
    holds = [0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 1.0, 1.1]
    seconds = sum(holds) + 0.4 * len(holds) + 5
    with tempfile.TemporaryDirectory() as tmp:
        probe = subprocess.Popen([args.key_probe, str(seconds)], cwd=tmp, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        try:
            def probe_window():
                if probe.poll() is not None:
                    raise Failure("the probe ended early:\n" + probe.stderr.read())
                return run("xdotool", "search", "--name", "Sorakake key probe").stdout.split()

            window = poll("the probe's window", probe_window, timeout=20)[0]
            run("xdotool", "windowfocus", "--sync", window)
            time.sleep(0.5)
            for hold in holds:
                run("xdotool", "keydown", "--window", window, "Right")
                time.sleep(hold)
                run("xdotool", "keyup", "--window", window, "Right")
                time.sleep(0.4)
            out, err = probe.communicate(timeout=seconds + 30)
        finally:
            if probe.poll() is None:
                probe.kill()
                probe.wait()
    lines = [line for line in out.splitlines() if line.startswith("{")]
    check(lines, "the probe reported nothing:\n" + err)
    result = json.loads(lines[-1])
    check(result["releases"] == len(holds), "the probe saw %d releases of %d" % (result["releases"], len(holds)))
    check(result["stuck"] == 0, "Right was still down in the frame of %d of %d releases" % (result["stuck"], len(holds)))
    print(result)


def case_paused(args):
    """Covered by another window that takes the focus (the game pauses), then
    uncovered: the window shows the last frame, not black, until the game
    has the focus again and goes on."""
    title = Picture.load(os.path.join(args.data, "画像", "title.jpg"))
    game = Game(args.game, args.data)
    cover = None
    try:
        x, y, _, _ = game.geometry()
        cover = subprocess.Popen(["xmessage", "-geometry", "760x600+%d+%d" % (max(0, x - 60), max(0, y - 60)),
                                  "A window over the game"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        other = poll("the covering window", lambda: run("xdotool", "search", "--class", "Xmessage").stdout.split())[0]
        run("xdotool", "windowfocus", "--sync", other)
        time.sleep(0.5)
        check(not shows_title(screen_shot(), title, x, y), "the other window does not cover the game")
        cover.kill()
        cover.wait()
        cover = None
        time.sleep(0.5)
        shot = game.shot()
        check(shows_title(shot, title), "the uncovered paused window does not show the last frame (mean %.1f)" % shot.mean())
        # Back in focus, the game goes on where it was.
        run("xdotool", "windowfocus", "--sync", game.window)
        before = game.shot()
        game.tap("Right")
        poll("the stage number to change",
             lambda: game.shot().region_difference(before, 20, 300, 20, 300, 160, 16) > 1)
    finally:
        if cover:
            cover.kill()
        game.kill()


def case_fullscreen(args):
    """F11 and Alt+Enter switch to desktop full screen, the picture kept 4:3
    between bars, and back to the 640 x 480 window; the title stays the
    title (Enter with Alt starts no stage), and the game goes on."""
    title = Picture.load(os.path.join(args.data, "画像", "title.jpg"))
    game = Game(args.game, args.data)
    try:
        screen = screen_shot()
        for key in ("F11", "alt+Return"):
            game.tap(key)
            poll("full screen after " + key, lambda: game.geometry() == (0, 0, screen.width, screen.height))
            scale = screen.height / 480
            left = (screen.width - round(640 * scale)) // 2

            def letterboxed():
                shot = screen_shot()
                bars = [shot.pixel(bx, by) for bx in (0, left // 2, left - 1, screen.width - left, screen.width - 1)
                        for by in (0, screen.height // 2, screen.height - 1)]
                inside = [shot.region_difference(title, left + int(px * scale), int(py * scale), px, py, 1, 1)
                          for px, py in [(8, 8), (600, 20), (8, 440), (600, 440), (320, 460)]]
                return all(p == (0, 0, 0) for p in bars) and max(inside) < 30

            poll("the title picture between black bars", letterboxed)
            game.tap(key)
            poll("the window after " + key, lambda: game.geometry()[2:] == (640, 480))
            poll("the title in the window again", lambda: shows_title(game.shot(), title))
        before = game.shot()
        game.tap("Right")
        poll("the stage number to change",
             lambda: game.shot().region_difference(before, 20, 300, 20, 300, 160, 16) > 1)
    finally:
        game.kill()


def rms(raw, start, end):
    """RMS level (0..1) of a stretch of the disk driver's 16-bit stereo output."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "part.raw")
        with open(raw, "rb") as f:
            f.seek(start - start % 4)
            data = f.read(max(0, end - start) - (end - start) % 4)
        if len(data) < 4000:
            return 0.0
        with open(path, "wb") as f:
            f.write(data)
        out = run("sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", path, "-n", "stat").stderr
    for line in out.splitlines():
        if line.startswith("RMS     amplitude"):
            return float(line.split(":")[1])
    raise Failure("sox could not measure the output:\n" + out)


def case_audio(args):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "out.raw")
        game = Game(args.game, args.data, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw})
        try:
            size = lambda: os.path.getsize(raw) if os.path.exists(raw) else 0
            poll("audio output", lambda: size() > 44100, timeout=10)
            t0 = size()
            time.sleep(0.5)
            title = rms(raw, t0, size())
            game.tap("Return")
            time.sleep(0.3)
            t1 = size()
            time.sleep(1.0)
            music = rms(raw, t1, size())
            # Music down to 0 (U repeats every 6 frames while held), then a jump.
            game.hold("u", 1.0)
            time.sleep(0.3)
            t2 = size()
            time.sleep(0.4)
            quiet = rms(raw, t2, size())
            t3 = size()
            game.tap("Up")
            time.sleep(0.4)
            jump = rms(raw, t3, size())
            game.hold("i", 0.2)  # music back up, then give up
            time.sleep(0.5)
            game.tap("g")
            time.sleep(0.3)
            t4 = size()
            time.sleep(0.6)
            after = rms(raw, t4, size())
        finally:
            game.kill()
        report = "title %.5f, music %.5f, quiet %.5f, jump %.5f, after G %.5f" % (title, music, quiet, jump, after)
        check(title < 0.0005, "sound on the title screen: " + report)
        check(music > 0.005, "the music is not audible at volume 5: " + report)
        check(quiet < 0.0005, "the music did not go quiet at volume 0: " + report)
        check(jump > 0.005, "the jump made no sound: " + report)
        check(after < 0.0005, "the music did not stop after G: " + report)
        print(report)


CASES = {
    "title": case_title,
    "play": case_play,
    "resize": case_resize,
    "instance": case_instance,
    "audio": case_audio,
    "release": case_release,
    "paused": case_paused,
    "fullscreen": case_fullscreen,
}


class Args:
    pass


def main():
    if len(sys.argv) not in (6, 7) or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    args = Args()
    args.case, args.game, args.data, args.headless, args.x11_close = sys.argv[1:6]
    args.key_probe = sys.argv[6] if len(sys.argv) == 7 else None
    if args.case == "release" and not args.key_probe:
        print("the release case needs KEYPROBE", file=sys.stderr)
        return 2
    for tool in ("xdotool", "import", "convert", "identify", "xwininfo", "sox", "xmessage"):
        if not shutil.which(tool):
            print("missing tool: " + tool, file=sys.stderr)
            return 1
    if not os.path.exists(args.game):
        print("the game is not built: " + args.game, file=sys.stderr)
        return 1
    # The instance lock goes to a folder of this run's own: a game that another
    # checkout on this machine is testing must not look like a first copy.
    with tempfile.TemporaryDirectory() as runtime:
        os.environ["XDG_RUNTIME_DIR"] = runtime
        try:
            CASES[args.case](args)
        except Failure as failure:
            print("FAILED: " + str(failure), file=sys.stderr)
            return 1
    print("passed: " + args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
