#!/usr/bin/env python3
"""The browser build's figures in headless Chromium on a phone's screen (390 x 844 at
device scale 3, SwiftShader), one JSON object on stdout:

  web_boot_ms                 navigation to the end of the first home frame, fresh profile
  web_download_kb             gzip total of the first load (every file the service worker keeps)
  web_sim_ms_per_frame_n100   median simulation frame (no drawing) with 100 computer dinosaurs
  web_fps_50_fighters         frames a second with 50 computer dinosaurs, drawing included, on
                              the desktop figures' 540 x 1170 pixels (scale 1): SwiftShader draws
                              on the CPU, and the phone's 1170 x 2532 would measure it, not the game
"""
import json
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
from cdp import SITE, Browser, Server  # noqa: E402

BOOT_RUNS = 3
PAGE = "index.html?ads=instant&seed=11"


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def download_kb(site=SITE):
    with open(os.path.join(site, "sw.js")) as f:
        files = json.loads(re.search(r"const FILES = (\[.*?\]);", f.read(), re.S).group(1))
    total = os.path.getsize(os.path.join(site, "sw.js.gz"))
    for name in files:
        path = os.path.join(site, "index.html" if name == "./" else name)
        total += os.path.getsize(path + ".gz") if os.path.exists(path + ".gz") else os.path.getsize(path)
    return total / 1024.0


def boot_ms(server):
    runs = []
    for _ in range(BOOT_RUNS):
        with Browser() as b:
            b.open(server.url + PAGE)
            runs.append(b.wait_for("dinoforge.firstFrameMs", 30))
    return statistics.median(runs)


def playing_with_crowd(b, server, n):
    b.open(server.url + PAGE)
    b.wait_for("dinoforge.frame() > 2", 30)
    b.eval("Module.pauseMainLoop(); true")
    if not b.eval("Module._dinoforge_bench_play()"):
        raise RuntimeError("the level did not start")
    made = b.eval("Module._dinoforge_bench_crowd(%d)" % n)
    if made < n * 0.9:
        raise RuntimeError("only %s of %d dinosaurs made" % (made, n))


def sim_ms(server, n=100, frames=240):
    with Browser() as b:
        playing_with_crowd(b, server, n)
        return b.eval("Module._dinoforge_bench_sim(%d)" % frames, timeout=600)


# The desktop window's size (render_ms_per_frame is taken at it).
DESKTOP_PIXELS = {"width": 540, "height": 1170, "deviceScaleFactor": 1, "mobile": True}


def fps(server, n=50, seconds=5.0):
    with Browser(metrics=DESKTOP_PIXELS) as b:
        playing_with_crowd(b, server, n)
        b.eval("Module.resumeMainLoop(); true")
        # The first drawn frames compile the programs and generate the ground's textures
        # (several seconds under SwiftShader): measure once 30 frames have been drawn.
        start, deadline = b.eval("dinoforge.frame()"), time.time() + 120
        while b.eval("dinoforge.frame()") < start + 30 and time.time() < deadline:
            time.sleep(0.25)
        f0, t0 = b.eval("dinoforge.frame()"), time.time()
        time.sleep(seconds)
        f1, t1 = b.eval("dinoforge.frame()"), time.time()
        return (f1 - f0) / (t1 - t0)


def main():
    if not os.path.isfile(os.path.join(SITE, "index.html")):
        sys.exit("web_bench: no site at %s (scripts/web builds it)" % SITE)
    out = {"web_download_kb": download_kb()}
    with Server() as server:
        log("bench: web_boot_ms")
        out["web_boot_ms"] = boot_ms(server)
        log("bench: web_sim_ms_per_frame_n100")
        out["web_sim_ms_per_frame_n100"] = sim_ms(server)
        log("bench: web_fps_50_fighters")
        out["web_fps_50_fighters"] = fps(server)
    print(json.dumps(out), flush=True)


if __name__ == "__main__":
    main()
