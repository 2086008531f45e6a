#!/usr/bin/env python3
"""Measures Sorakake's performance budgets and prints a summary table.

usage: budgets.py --build DIR [--data DIR] [--json FILE] [--drift-minutes M]

DIR is a release build with -DSORAKAKE_BENCHMARKS=ON. The window measurements
run under xvfb-run, started here and gone when they end; the rest needs no
display. Every program runs in a scratch folder linked to the data folder.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))
from realwindow import key, stop, tap, window_of_process, xdo  # noqa: E402
SOURCE_DATA = os.path.join(os.path.dirname(HERE), "data")
XVFB_SCREEN = "-screen 0 1920x1080x24"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def log(*parts):
    print(*parts, flush=True)


# ---- helpers ----

class WorkFolder:
    """A scratch working folder whose pictures, sounds and stages link to the data folder."""

    def __init__(self, data):
        self.path = tempfile.mkdtemp(prefix="sorakake-budget-")
        for name in os.listdir(data):
            full = os.path.join(data, name)
            if os.path.isdir(full):
                os.symlink(os.path.abspath(full), os.path.join(self.path, name))

    def env(self, **extra):
        env = dict(os.environ)
        # The game's single-instance lock lives here, away from anyone's real game.
        env["XDG_RUNTIME_DIR"] = self.path
        env.update(extra)
        return env

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def cpu_percent(pid, seconds, during=None):
    """Share of one core used by the process over `seconds` of wall time."""
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    end = start + seconds
    while time.monotonic() < end:
        if during:
            during(time.monotonic() - start)
        else:
            time.sleep(0.1)
    return 100.0 * (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def benchmark_json(program, args=(), cwd=None):
    """Runs a Google Benchmark program, showing its table, and returns its JSON report."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        subprocess.run([program, "--benchmark_out=" + path, "--benchmark_out_format=json", *args],
                       check=True, cwd=cwd)
        with open(path) as f:
            return json.load(f)
    finally:
        os.remove(path)


def aggregate(report, prefix, kind="median", field="real_time"):
    """(name, value in the report's time unit) of the first aggregate whose name starts with prefix."""
    for b in report["benchmarks"]:
        if b["name"].startswith(prefix) and b.get("aggregate_name") == kind:
            return b["run_name"], b[field], b["time_unit"]
    return None, None, None


def to_unit(value, unit, wanted):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return value * scale[unit] / scale[wanted]


# ---- 1. headless play frame, and the headless runner's memory ----

def measure_headless(build, data, results):
    os.environ["SORAKAKE_DATA"] = data
    log("\n== headless: stage reader, probe and play frame (bench_stage) ==")
    report = benchmark_json(os.path.join(build, "bench", "bench_stage"))
    name, value, unit = aggregate(report, "BM_PlayFrameShipped/busiest/")
    if name is not None:
        logic_prefix = name.replace("BM_PlayFrameShipped/", "BM_PlayFrameShippedLogic/")
    else:  # no stage shipped yet: the synthetic full stage
        name, value, unit = aggregate(report, "BM_PlayFrameWithDraws")
        logic_prefix = "BM_PlayFrameLogic"
    cpu = aggregate(report, name, field="cpu_time")[1]
    _, logic, logic_unit = aggregate(report, logic_prefix)
    results["play_frame"] = {
        "benchmark": name,
        "median_us": to_unit(value, unit, "us"),
        "median_cpu_us": to_unit(cpu, unit, "us"),
        "logic_only_median_us": to_unit(logic, logic_unit, "us") if logic is not None else None,
    }
    results["busiest_stage"] = busiest_stage(report)
    results["headless_rss"] = headless_rss(build, data, shipped_stages(report))


def busiest_stage(report):
    """The busiest shipped stage, as the benchmark program named it."""
    for b in report["benchmarks"]:
        name = b["name"]
        if name.startswith("BM_PlayFrameShipped/busiest/stage"):
            return int(name.split("/")[2].split("_")[0][len("stage"):])
    return 0


def shipped_stages(report):
    """The numbers of the shipped stages, as the benchmark program found them."""
    listed = report.get("context", {}).get("shipped_stages", "")
    return [int(n) for n in listed.split(",") if n]


def long_script(stages, frames_per_stage=3000):
    """Visits every shipped stage from the title and plays it, then closes."""
    lines, current = [], 1
    for stage in stages or [1]:  # in ascending order: Right alone reaches each
        for _ in range(stage - current):
            lines += ["1 Right", "1"]  # one press each
        current = stage
        lines += ["1 Enter", "1"]
        for block in range(frames_per_stage // 24):
            lines += ["16 Right", "8 Right Up"]
            if block % 25 == 24:
                lines += ["1 R", "1"]  # retry: also gets back up after a game over
        lines += ["1 G", "1"]
    lines.append("close")
    return "\n".join(lines) + "\n"


def headless_rss(build, data, stages):
    script = long_script(stages)
    frames = sum(int(l.split()[0]) for l in script.splitlines() if l[0].isdigit())
    log("\n== headless: peak memory of sorakake-headless over %d frames on %d stages ==" % (frames, len(stages)))
    with tempfile.NamedTemporaryFile("w", suffix=".keys", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        # GNU time reports the child's own peak: a child of this Python would
        # inherit the interpreter's peak in its rusage across exec.
        start = time.monotonic()
        run = subprocess.run(["/usr/bin/time", "-f", "%M", os.path.join(build, "sorakake-headless"),
                              "--script", path, "--data", data],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        seconds = time.monotonic() - start
    finally:
        os.remove(path)
    peak_mb = int(run.stderr.split()[-1]) / 1024.0  # kilobytes
    log("peak RSS %.1f MB, %d frames in %.1f s, exit %d" % (peak_mb, frames, seconds, run.returncode))
    return {"peak_mb": peak_mb, "frames": frames, "stages": len(stages)}


# ---- 2. SDL software drawing ----

def measure_render(build, data, results):
    log("\n== SDL2 software renderer, 640 x 480, present excluded (bench_render) ==")
    os.environ["SORAKAKE_DATA"] = data
    report = benchmark_json(os.path.join(build, "bench", "bench_render"))
    out = {"renderer": report.get("context", {}).get("renderer", "?")}
    for key, prefix in (("play", "BM_DrawPlayFrame"), ("title", "BM_DrawTitleFrame")):
        name, value, unit = aggregate(report, prefix)
        cpu = aggregate(report, prefix, field="cpu_time")[1]
        out[key] = {"benchmark": name, "median_ms": to_unit(value, unit, "ms"), "median_cpu_ms": to_unit(cpu, unit, "ms")}
    results["render"] = out


# ---- 3. start-up to the first presented frame ----

def measure_startup(build, data, results, runs=20, warmups=3):
    log("\n== start-up: process start to the first presented title frame (dummy drivers, %d runs) ==" % runs)
    probe = os.path.join(build, "bench", "libbench_startup_probe.so")
    game = os.path.join(build, "sorakake")
    folder = WorkFolder(data)
    samples = []
    try:
        report = os.path.join(folder.path, "probe.txt")
        for run in range(warmups + runs):
            if os.path.exists(report):
                os.remove(report)
            env = folder.env(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", LD_PRELOAD=probe,
                             SORAKAKE_PROBE_REPORT=report, SORAKAKE_PROBE_EXIT="1")
            env["SORAKAKE_PROBE_SPAWN_NS"] = str(time.monotonic_ns())
            process = subprocess.Popen([game], cwd=folder.path, env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                process.wait(timeout=30)
            finally:
                stop(process)
            with open(report) as f:
                values = {k: float(v) for k, v in (line.split() for line in f)}
            if run >= warmups:
                samples.append(values)
        with open(os.path.join(folder.path, "Log.txt")) as f:
            failures = [line.strip() for line in f if line.startswith("cannot")]
    finally:
        folder.remove()
    median = {k: statistics.median(s[k] for s in samples) for k in samples[0]}
    firsts = sorted(s["first_present"] for s in samples)
    log("first present: median %.1f ms (min %.1f, max %.1f)" % (median["first_present"], firsts[0], firsts[-1]))
    for k in ("exec_and_link", "sdl_init", "window_renderer", "audio_open", "font", "images", "sounds"):
        log("  %-16s %7.1f ms" % (k, median[k]))
    log("  loaded %d image files and %d sound files%s" % (
        median["image_files"], median["sound_files"], "; failures: %s" % failures if failures else ""))
    results["startup"] = {"median": median, "min": firsts[0], "max": firsts[-1], "runs": runs,
                          "load_failures": failures}


# ---- 4, 5, 6. the real window under Xvfb ----

def measure_bare(build, seconds=10.0):
    log("\n-- the bare SDL2 window --")
    process = subprocess.Popen([os.path.join(build, "bench", "bench_bare_window")], stderr=subprocess.PIPE,
                               text=True)
    try:
        window_of_process(process.pid)
        time.sleep(2.0)
        cpu = cpu_percent(process.pid, seconds)
        hwm = status_kb(process.pid, "VmHWM")
    finally:
        stop(process)
    renderer = process.stderr.read().strip()
    log("%s; CPU %.2f%% of a core, peak RSS %.1f MB" % (renderer, cpu, hwm / 1024.0))
    return {"cpu_pct": cpu, "peak_mb": hwm / 1024.0, "renderer": renderer}


def measure_game(build, data, busiest, seconds=10.0):
    log("\n-- the game: title, then stage %d in play --" % busiest)
    folder = WorkFolder(data)
    env = folder.env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
    env.pop("SDL_VIDEODRIVER", None)
    process = subprocess.Popen([os.path.join(build, "sorakake")], cwd=folder.path, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = {}
    try:
        window = window_of_process(process.pid)
        xdo("windowfocus", window)
        time.sleep(2.0)
        out["title_cpu_pct"] = cpu_percent(process.pid, seconds)
        out["title_peak_mb"] = status_kb(process.pid, "VmHWM") / 1024.0
        target = max(busiest, 1)
        for _ in range((target - 1) // 5):
            tap(window, "Down")
        for _ in range((target - 1) % 5):
            tap(window, "Right")
        tap(window, "Return")
        key(window, "Right", True)
        marks = {"up": 0.0, "retry": 0.0, "hwm5": None}

        def play(t):
            # Runs right, jumps twice a second, retries every three seconds.
            if t - marks["up"] >= 0.5:
                marks["up"] = t
                tap(window, "Up", 0.1)
            if t - marks["retry"] >= 3.0:
                marks["retry"] = t
                tap(window, "r")
            if marks["hwm5"] is None and t >= 5.0:
                marks["hwm5"] = status_kb(process.pid, "VmHWM") / 1024.0
            time.sleep(0.02)

        out["play_cpu_pct"] = cpu_percent(process.pid, seconds, play)
        key(window, "Right", False)
        out["play_peak_mb_5s"] = marks["hwm5"]
        out["play_peak_mb"] = status_kb(process.pid, "VmHWM") / 1024.0
        with open(os.path.join(folder.path, "Log.txt")) as f:
            out["log"] = [line.strip() for line in f]
    finally:
        stop(process)
        folder.remove()
    log("title: CPU %.2f%%; play: CPU %.2f%%; peak RSS %.1f MB after 5 s of play, %.1f MB after %d s" % (
        out["title_cpu_pct"], out["play_cpu_pct"], out["play_peak_mb_5s"], out["play_peak_mb"], seconds))
    log("Log.txt: " + " | ".join(out["log"]))
    return out


def measure_pacing(build, data, frames, sleep_only=False):
    log("\n-- frame pacing, %d frames%s --" % (frames, ", clock_nanosleep alone" if sleep_only else ""))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SORAKAKE_DATA=data)
    env.pop("SDL_VIDEODRIVER", None)
    mode = ["--sleep-only"] if sleep_only else []
    line = subprocess.run([os.path.join(build, "bench", "bench_pacing"), *mode, str(frames)], env=env,
                          capture_output=True, text=True, check=True, timeout=frames / 60 * 2 + 60).stdout
    result = json.loads(line.strip().splitlines()[-1])
    log(json.dumps(result))
    return result


def realtime_allowed():
    return subprocess.run(["chrt", "-f", "10", "true"], capture_output=True).returncode == 0


def measure_window(build, data, results, drift_minutes):
    """Runs this script again under xvfb-run for the window measurements."""
    log("\n== the real window under Xvfb (%s) ==" % XVFB_SCREEN)
    runs = [([], "all")]
    if realtime_allowed():
        # Xvfb and the game at real-time priority: what pacing is without other programs' load.
        runs.append((["chrt", "-f", "10"], "pacing-realtime"))
    for prefix, part in runs:
        with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
            path = f.name
        try:
            subprocess.run([*prefix, "xvfb-run", "-a", "-s", XVFB_SCREEN, sys.executable, os.path.abspath(__file__),
                            "--build", build, "--data", data, "--x11-child", path, "--x11-part", part,
                            "--busiest", str(results.get("busiest_stage", 1)), "--drift-minutes", str(drift_minutes)],
                           check=True)
            with open(path) as f:
                results.update(json.load(f))
        finally:
            os.remove(path)


def x11_child(args):
    if args.x11_part == "pacing-realtime":
        log("\n== pacing again, Xvfb and the game at real-time priority ==")
        out = {"pacing_rt": measure_pacing(args.build, args.data, 600),
               "pacing_control_rt": measure_pacing(args.build, args.data, 600, sleep_only=True)}
    else:
        out = {"bare": measure_bare(args.build)}
        out["game"] = measure_game(args.build, args.data, args.busiest)
        out["pacing"] = measure_pacing(args.build, args.data, 600)
        # The same schedule with nothing to do: how late this machine wakes a sleeper.
        out["pacing_control"] = measure_pacing(args.build, args.data, 600, sleep_only=True)
        if args.drift_minutes > 0:
            out["drift"] = measure_pacing(args.build, args.data, int(args.drift_minutes * 60 * 60))
    with open(args.x11_child, "w") as f:
        json.dump(out, f)


# ---- the summary ----

def figure(results, path):
    """The figure at a dotted path of the results; KeyError when not measured."""
    value = results
    for part in path.split("."):
        value = value[part]
    return value


def fill(template, results):
    """A template of the budget table with {dotted.path:format} filled in."""
    return re.sub(r"\{([a-z_0-9.]+)(?::([^}]*))?\}",
                  lambda m: format(figure(results, m.group(1)), m.group(2) or ""), template)


def summary(results):
    with open(os.path.join(HERE, "budgets.json")) as f:
        table = json.load(f)["budgets"]
    if "game" in results and "bare" in results:
        results.setdefault("derived", {})["rss_above_bare_mb"] = results["game"]["play_peak_mb"] - results["bare"]["peak_mb"]
    if "play_frame" in results:
        results["play_frame"]["stage_label"] = results["play_frame"]["benchmark"].split("/repeats")[0]
        if results["play_frame"].get("logic_only_median_us") is None:
            results["play_frame"]["logic_only_median_us"] = float("nan")  # shown as not measured, never as 0
    rows = []
    for budget in table:
        try:
            value = figure(results, budget["value"])
            measured = fill(budget["shown"], results)
            label = fill(budget["budget"], results)
        except KeyError:
            if budget.get("optional"):
                continue  # asked for only on request
            # A probe that failed must not pass by leaving no row.
            rows.append((re.sub(r"\{[^}]*\}", "?", budget["budget"]), budget["target"], "not measured", "(MISS)" if budget.get("diagnostic") else "MISS"))
            continue
        ok = abs(value) <= budget["max_abs"] if "max_abs" in budget else value <= budget["max"]
        verdict = "pass" if ok else "MISS"
        rows.append((label, budget["target"], measured, "(%s)" % verdict if budget.get("diagnostic") else verdict))

    widths = [max(len(r[i]) for r in rows + [("Budget", "Target", "Measured", "Result")]) for i in range(4)]
    lines = ["| " + " | ".join(h.ljust(w) for h, w in zip(("Budget", "Target", "Measured", "Result"), widths)) + " |",
             "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    lines += ["| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |" for r in rows]
    return "\n".join(lines), all(r[3] != "MISS" for r in rows)


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        total_kb = int(f.readline().split()[1])
    return "%s, nproc %d, %.1f GiB RAM, load average %s" % (
        model, os.cpu_count(), total_kb / 1048576, " ".join("%.2f" % x for x in os.getloadavg()))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--data", default=SOURCE_DATA)
    parser.add_argument("--json", help="also write every figure to this file")
    parser.add_argument("--drift-minutes", type=float, default=0.0,
                        help="also run the long drift check for this many minutes")
    parser.add_argument("--only", help="comma-separated phases: headless,render,startup,window (no summary)")
    parser.add_argument("--x11-child", help=argparse.SUPPRESS)
    parser.add_argument("--x11-part", default="all", help=argparse.SUPPRESS)
    parser.add_argument("--busiest", type=int, default=1, help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.data = os.path.abspath(args.data)
    if args.x11_child:
        x11_child(args)
        return 0

    log("machine: " + machine())
    results = {"machine": machine(), "date": time.strftime("%Y-%m-%d %H:%M %Z")}
    phases = args.only.split(",") if args.only else ["headless", "render", "startup", "window"]
    if "headless" in phases:
        measure_headless(args.build, args.data, results)
    if "render" in phases:
        measure_render(args.build, args.data, results)
    if "startup" in phases:
        measure_startup(args.build, args.data, results)
    if "window" in phases:
        measure_window(args.build, args.data, results, args.drift_minutes)
    if args.only:
        log(json.dumps(results, indent=1))
        return 0
    table, ok = summary(results)
    results["machine_after"] = machine()
    log("\n== summary (%s) ==\n%s\n%s" % (results["date"], "machine: " + results["machine_after"], table))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
