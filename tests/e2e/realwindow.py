"""Driving a real X window of the game: find it, press its keys, take its
picture, end its process. Shared by the end-to-end tests and the benchmarks
(run under xvfb-run; needs xdotool, xprop, xwininfo and ImageMagick)."""
import os
import signal
import subprocess
import tempfile
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(what, test, timeout=10.0, interval=0.05):
    """Waits for test() to return something truthy; fails after timeout."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(interval)
    raise Failure("timed out waiting for " + what)


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def xdo(*args):
    return run("xdotool", *args).stdout


def window_with_caption(caption):
    """The window whose UTF-8 caption is exactly `caption`, or None. xdotool
    matches only the legacy name, so narrow down by the caption's first word."""
    for window in xdo("search", "--name", caption.split()[0]).split():
        name = run("xprop", "-id", window, "_NET_WM_NAME").stdout
        if name.strip() == '_NET_WM_NAME(UTF8_STRING) = "%s"' % caption:
            return window
    return None


def window_of_process(pid, timeout=20.0):
    """The first viewable window of a process."""
    def viewable():
        for window in xdo("search", "--pid", str(pid)).split():
            if "Map State: IsViewable" in run("xwininfo", "-id", window).stdout:
                return window
        return None
    return poll("a window of process %d" % pid, viewable, timeout=timeout)


def key(window, name, down):
    xdo("keydown" if down else "keyup", "--window", window, name)


def tap(window, name, seconds=0.06):
    key(window, name, True)
    time.sleep(seconds)
    key(window, name, False)
    time.sleep(0.05)


def hold(window, name, seconds):
    key(window, name, True)
    time.sleep(seconds)
    key(window, name, False)


def stop(process, grace=5.0):
    """Ends a child we started: SIGTERM (SDL turns it into a close), then SIGKILL."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Picture:
    """An RGB picture read through ImageMagick."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def load(path):
        size = run("identify", "-format", "%w %h", path + "[0]").stdout.split()
        width, height = int(size[0]), int(size[1])
        rgb = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgb:-"],
                             capture_output=True, check=True).stdout
        return Picture(width, height, rgb)

    @staticmethod
    def of_window(window):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "shot.png")
            subprocess.run(["import", "-window", window, path], capture_output=True, check=True)
            return Picture.load(path)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def mean(self):
        step = max(1, len(self.rgb) // 3000)
        sample = self.rgb[::step]
        return sum(sample) / max(1, len(sample))

    def region_difference(self, other, x, y, ox, oy, w, h, skip_black=False):
        """Mean absolute difference of a w x h region here at (x, y) and in
        other at (ox, oy); exact-black pixels of other are skipped if asked
        (they are transparent when the game draws the picture)."""
        total, count = 0, 0
        for dy in range(h):
            for dx in range(w):
                theirs = other.pixel(ox + dx, oy + dy)
                if skip_black and theirs == (0, 0, 0):
                    continue
                mine = self.pixel(x + dx, y + dy)
                total += sum(abs(a - b) for a, b in zip(mine, theirs))
                count += 3
        return total / max(1, count)
