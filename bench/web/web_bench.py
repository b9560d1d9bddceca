#!/usr/bin/env python3
"""The browser build's figures in headless Chromium on a phone's screen (390 x 844 at
device scale 3, SwiftShader), one JSON object on stdout:

  web_boot_ms                 navigation to the end of the first home frame, fresh profile
  web_download_kb             gzip total of the first load (every file the service worker keeps)
  web_first_load_s_1600kbps   a first visit (fresh profile) to the end of the first home frame
                              through a slow link on loopback: 1.6 Mbit/s down, shared by every
                              connection, and 150 ms round trips (tests/web/throttle.py)
  web_first_visit_kb          the bytes that link moved on that visit, both ways, until the
                              service worker had installed and the link was quiet
  web_canvas_mpix             the canvas's pixels a frame on that phone, in millions (the screen's
                              density capped at 2 for the canvas and the UI; the 3D scene's share
                              of it follows the frame times below that)
  web_sim_ms_per_frame_n100   median simulation frame (no drawing) with 100 computer dinosaurs
                              and, like the desktop's headless figure, no sound device (?sound=0),
                              once the game has played half a minute: V8 first runs the game's
                              code through its baseline compiler and optimizes a function only
                              after it has run a while, as on a phone a minute into play. The
                              level is left, started again and filled with the same crowd (its
                              places seeded, every frame 1/60 s) before the timed frames
  web_sim_ratio_n100          that figure over the desktop's sim_ms_per_frame_n100 (also given),
                              each page timed between two desktop runs, the median of the pages'
                              ratios: the host's speed drifts by tens of percent within a minute
  web_sim_cold_ms_per_frame_n100
                              the same frames on a fresh page, the level's first second of play
  web_sim_sound_ms_per_frame_n100
                              the warm frames with the browser's sound on, as after the player's
                              first touch (the desktop figure has no device to compare it with)
  web_fps_50_fighters         frames a second with 50 computer dinosaurs, drawing included, on
                              the desktop figures' 540 x 1170 pixels (scale 1): SwiftShader draws
                              on the CPU, and the phone's 1170 x 2532 would measure it, not the game
  web_home_longest_frame_ms   the longest frame of the first 2 s of the home screen, and of the
  web_play_longest_frame_ms   first 2 s of play after Play is tapped (540 x 1170, medians of
                              three pages): the hitches of a player's first frames
"""
import json
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
from cdp import ROOT, SITE, Browser, Server  # noqa: E402
from throttle import Link  # noqa: E402

BOOT_RUNS = 3
SIM_RUNS = 5
HITCH_RUNS = 3
PAGE = "index.html?ads=instant&seed=11"
NATIVE_BENCH = os.path.join(ROOT, "build", "release", "bench", "game", "dino_game_bench")
# Sound plays as it does once the player has touched the page (the browser keeps audio
# suspended until then).
SOUND_ON = ["--autoplay-policy=no-user-gesture-required"]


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


FIRST_VISIT_RUNS = 3
SLOW_LINK = {"down_kbps": 1600, "rtt_ms": 150}


def quiet(link, seconds=1.5, timeout=60):
    """Waits until nothing has crossed the link for a while."""
    deadline, last, since = time.time() + timeout, -1, time.time()
    while time.time() < deadline:
        if link.bytes_moved != last:
            last, since = link.bytes_moved, time.time()
        elif time.time() - since >= seconds:
            return
        time.sleep(0.1)


def first_visit(server):
    """(seconds to the first home frame, KB moved) of one first visit over the slow link."""
    with Link(server.port, lifetime=300, **SLOW_LINK) as link, Browser() as b:
        b.send("Page.navigate", url=link.url + PAGE)
        first_frame_ms = b.wait_for("window.dinoforge && dinoforge.firstFrameMs", 240, every=0.1)
        b.wait_for("navigator.serviceWorker.controller !== null", 120)
        quiet(link)
        return first_frame_ms / 1000.0, link.bytes_moved / 1024.0


def first_visits(server):
    runs = [first_visit(server) for _ in range(FIRST_VISIT_RUNS)]
    return {"web_first_load_s_1600kbps": statistics.median(r[0] for r in runs),
            "web_first_visit_kb": statistics.median(r[1] for r in runs)}


def boot_ms(server):
    runs = []
    for _ in range(BOOT_RUNS):
        with Browser() as b:
            b.open(server.url + PAGE)
            runs.append(b.wait_for("dinoforge.firstFrameMs", 30))
    return statistics.median(runs)


def canvas_mpix(server):
    with Browser() as b:
        b.open(server.url + PAGE + "&driver=1")
        b.wait_for("dinoforge.frame() > 2", 30)
        return b.driver(cmd="state")["display"]["megapixels"]


def playing_with_crowd(b, server, n, page=PAGE, warm_up_frames=0):
    b.open(server.url + page)
    b.wait_for("dinoforge.frame() > 2", 30)
    b.eval("Module.pauseMainLoop(); true")
    if not b.eval("Module._dinoforge_bench_play()"):
        raise RuntimeError("the level did not start")
    if warm_up_frames:
        b.eval("Module._dinoforge_bench_crowd(%d)" % n)
        if not b.eval("Module._dinoforge_bench_warm_up(%d)" % warm_up_frames, timeout=600):
            raise RuntimeError("the level did not start again after the warm-up")
    made = b.eval("Module._dinoforge_bench_crowd(%d)" % n)
    if made < n * 0.9:
        raise RuntimeError("only %s of %d dinosaurs made" % (made, n))


# Half a minute of play before the timed frames of the warm figures.
WARM_UP_FRAMES = 1800


def sim_ms(server, n=100, frames=240, sound=False, warm=True):
    """The same frames as the desktop's figure: 60 frames after the crowd came, then `frames`
    timed. The page is cross-origin isolated, so its clock is fine (otherwise 0.1 ms steps)."""
    page = PAGE + "&fixed-step=1" + ("" if sound else "&sound=0")
    with Browser(args=SOUND_ON) as b:
        playing_with_crowd(b, server, n, page, WARM_UP_FRAMES if warm else 0)
        return b.eval("Module._dinoforge_bench_sim(%d)" % frames, timeout=600)


def native_sim_ms(n=100, frames=240):
    """The desktop's sim_ms_per_frame_n100, when the release build is there."""
    if not os.path.exists(NATIVE_BENCH):
        return None
    p = subprocess.run([NATIVE_BENCH, "sim", str(n), str(frames)], capture_output=True, text=True, timeout=600)
    return json.loads(p.stdout.strip().splitlines()[-1])["ms_per_frame"] if p.returncode == 0 else None


def sim_side_by_side():
    """Each browser page between two desktop runs, so both see the host's speed of the moment."""
    web, cold, sound, ratios = [], [], [], []
    with Server(isolated=True) as server:
        desktop = [native_sim_ms()]
        for _ in range(SIM_RUNS):
            web.append(sim_ms(server))
            desktop.append(native_sim_ms())
            if None not in desktop[-2:]:
                ratios.append(web[-1] / ((desktop[-2] + desktop[-1]) / 2))
            cold.append(sim_ms(server, warm=False))
            sound.append(sim_ms(server, sound=True))
    out = {"web_sim_ms_per_frame_n100": statistics.median(web),
           "web_sim_cold_ms_per_frame_n100": statistics.median(cold),
           "web_sim_sound_ms_per_frame_n100": statistics.median(sound)}
    if None not in desktop:
        out["sim_ms_per_frame_n100"] = statistics.median(desktop)
        out["web_sim_ratio_n100"] = statistics.median(ratios)
    return out


FRAME_TIMES = "window.ft=[];(function f(){ft.push(performance.now());requestAnimationFrame(f)})();"
LONGEST_IN_2S = ("(()=>{const a=ft.slice(%s);let m=0;for(let i=1;i<a.length;i++)"
                 "{if(a[i]-a[0]>2000)break;m=Math.max(m,a[i]-a[i-1])}return m})()")


def first_frames(server):
    """The longest frames a player sees: on the home screen from its first frame, and in play
    from the tap on Play (through the driver, so every frame is the browser's own)."""
    with Browser(metrics=DESKTOP_PIXELS) as b:
        b.send("Page.addScriptToEvaluateOnNewDocument", source=FRAME_TIMES)
        b.open(server.url + PAGE + "&driver=1")
        b.wait_for("dinoforge.firstFrameMs", 60)
        b.eval("window.home = ft.length - 1; true")
        time.sleep(2.5)
        home = b.eval(LONGEST_IN_2S % "home")
        b.eval("ft = []; true")
        b.driver(cmd="tap", name="bPlay")
        time.sleep(2.5)
        return home, b.eval(LONGEST_IN_2S % "0")


def longest_frames(server):
    runs = [first_frames(server) for _ in range(HITCH_RUNS)]
    return {"web_home_longest_frame_ms": statistics.median(r[0] for r in runs),
            "web_play_longest_frame_ms": statistics.median(r[1] for r in runs)}


# The desktop window's size (render_ms_per_frame is taken at it).
DESKTOP_PIXELS = {"width": 540, "height": 1170, "deviceScaleFactor": 1, "mobile": True}


def fps(server, n=50, seconds=5.0):
    with Browser(metrics=DESKTOP_PIXELS) as b:
        playing_with_crowd(b, server, n)
        b.eval("Module.resumeMainLoop(); true")
        # The frames drawn while reaching play and adding the crowd went out all at once, and
        # the GPU (SwiftShader) works them off first: measure once 30 more have been drawn.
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
        log("bench: web_first_load_s_1600kbps and web_first_visit_kb (slow link)")
        out.update(first_visits(server))
        out["web_canvas_mpix"] = canvas_mpix(server)
        log("bench: web_fps_50_fighters")
        out["web_fps_50_fighters"] = fps(server)
        log("bench: the longest of the first frames")
        out.update(longest_frames(server))
    log("bench: web_sim_ms_per_frame_n100, beside the desktop's")
    out.update(sim_side_by_side())
    print(json.dumps(out), flush=True)


if __name__ == "__main__":
    main()
