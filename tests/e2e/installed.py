#!/usr/bin/env python3
"""The game as a player installs it: `cmake --install` into a temporary prefix.

usage: installed.py files CMAKE BUILD SOURCE
       installed.py play CMAKE BUILD SOURCE X11CLOSE   (under xvfb-run)

files: the prefix holds the game, all of its data, the menu entry, the
AppStream metadata, the manual page and no developer tool, and the menu entry,
metadata and manual page pass their validators. play: the installed game,
started in an empty folder, finds its data and writes its log into the state
folder, not into the working folder or the installed data.
"""
import os
import stat
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import Failure, Game, check, check_title_picture, run  # noqa: E402

APP_ID = "io.github.sorakake.Sorakake"
TOOLS = ["sorakake-headless", "sorakake-route", "sorakake-stagec"]


def install(cmake, build, prefix, *extra):
    result = run(cmake, "--install", build, "--prefix", prefix, *extra)
    check(result.returncode == 0, "cmake --install failed:\n" + result.stdout + result.stderr)


def files_under(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def case_files(cmake, build, source, tmp):
    prefix = os.path.join(tmp, "prefix")
    install(cmake, build, prefix)
    check(os.listdir(os.path.join(prefix, "bin")) == ["sorakake"],
          "bin/ should hold only the game: %s" % os.listdir(os.path.join(prefix, "bin")))
    check(os.access(os.path.join(prefix, "bin", "sorakake"), os.X_OK), "the game is not executable")

    data = os.path.join(prefix, "share", "sorakake")
    want = {f for f in files_under(os.path.join(source, "data")) if f.split(os.sep)[0] in ("stage", "画像", "サウンド")}
    got = files_under(data)
    check(got == want, "installed data differs from data/: missing %s, extra %s"
          % (sorted(want - got)[:5], sorted(got - want)[:5]))

    desktop = os.path.join(prefix, "share", "applications", APP_ID + ".desktop")
    metainfo = os.path.join(prefix, "share", "metainfo", APP_ID + ".metainfo.xml")
    manual = os.path.join(prefix, "share", "man", "man6", "sorakake.6.gz")
    for path in (desktop, metainfo, manual):
        check(os.path.isfile(path), "not installed: " + os.path.relpath(path, prefix))
    # The theme finds an icon by its folder, so a picture of another size is a wrong icon.
    for size in ("32", "64", "128", "256"):
        icon = os.path.join(prefix, "share", "icons", "hicolor", "%sx%s" % (size, size), "apps", APP_ID + ".png")
        got = run("identify", "-format", "%m %w %h", icon).stdout
        check(got == "PNG %s %s" % (size, size), "the %s px icon is %r" % (size, got))
    svg = os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps", APP_ID + ".svg")
    try:
        root = ElementTree.parse(svg).getroot()
    except ElementTree.ParseError as error:
        raise Failure("the scalable icon is not XML: %s" % error)
    check(root.tag == "{http://www.w3.org/2000/svg}svg" and root.get("viewBox"),
          "the scalable icon is not an SVG picture with a viewBox")

    result = run("desktop-file-validate", desktop)
    check(result.returncode == 0 and not result.stdout.strip(), "desktop entry:\n" + result.stdout + result.stderr)
    # The screenshots and links point at the published repository, which a
    # test must not need.
    result = run("appstreamcli", "validate", "--no-net", metainfo)
    check(result.returncode == 0, "AppStream metadata:\n" + result.stdout + result.stderr)
    result = run("man", "--warnings", "-E", "UTF-8", "-l", manual, env=dict(os.environ, MANWIDTH="80"))
    check(result.returncode == 0 and not result.stderr.strip(), "manual page:\n" + result.stderr)
    check("XDG_STATE_HOME" in result.stdout and "Alt+Enter" in result.stdout, "the manual page lacks the log or the keys")

    tools = os.path.join(tmp, "tools")
    install(cmake, build, tools, "--component", "tools")
    for tool in TOOLS:
        check(os.access(os.path.join(tools, "bin", tool), os.X_OK), "the tools component lacks " + tool)


def play_once(game_path, work, env, x11_close):
    game = Game(game_path, work, env=env)
    try:
        check_title_picture(game.shot(), os.path.join(os.path.dirname(os.path.dirname(game_path)), "share", "sorakake"))
        status = game.close(x11_close)
        check(status == 0, "closing the window ended the game with status %d" % status)
    finally:
        game.kill()


def check_log(folder, prefix, work):
    log = os.path.join(folder, "Log.txt")
    check(os.path.isfile(log) and os.path.getsize(log) > 0, "no Log.txt in " + folder)
    mode = stat.S_IMODE(os.stat(folder).st_mode)
    check(mode == 0o700, "the log folder is not private: %o" % mode)
    check(os.listdir(work) == [], "the game wrote into the working folder: %s" % os.listdir(work))
    strays = [f for f in files_under(prefix) if os.path.basename(f) == "Log.txt"]
    check(not strays, "a log in the install: %s" % strays)


def case_play(cmake, build, source, tmp, x11_close):
    prefix = os.path.join(tmp, "prefix")
    install(cmake, build, prefix)
    game = os.path.join(prefix, "bin", "sorakake")
    # A folder with none of the game's folders, as a menu launch or a
    # terminal at home would give.
    work = os.path.join(tmp, "work")
    os.mkdir(work)
    home = os.path.join(tmp, "home")
    os.mkdir(home)

    state = os.path.join(tmp, "state")
    play_once(game, work, {"XDG_STATE_HOME": state, "HOME": home}, x11_close)
    check_log(os.path.join(state, "sorakake"), prefix, work)

    # A relative XDG_STATE_HOME is ignored: the default under HOME.
    play_once(game, work, {"XDG_STATE_HOME": "state", "HOME": home}, x11_close)
    check_log(os.path.join(home, ".local", "state", "sorakake"), prefix, work)


def main():
    args = sys.argv[1:]
    if not args or (args[0], len(args)) not in (("files", 4), ("play", 5)):
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="sorakake-install-") as tmp:
        # A private lock folder, as in e2e.py: another copy of the game on
        # this machine must not make this one "already running".
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        try:
            if args[0] == "files":
                case_files(args[1], args[2], args[3], tmp)
            else:
                case_play(args[1], args[2], args[3], tmp, args[4])
        except Failure as failure:
            print("FAILED: " + str(failure), file=sys.stderr)
            return 1
    print("passed: installed " + args[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
