#!/usr/bin/env python3
"""Kill trials of the browser build: wins in headless Chromium, the whole browser killed
(SIGKILL) at a seeded moment after each win, then a restart on the same profile. Every win
the page had reported durable (window.dinoforge.isDurable() after the win) must be in the
save after the restart, and the save must open (the game boots with nothing set aside).

  tests/web/kill_trials.py --trials 50 [--seed N]   prints one JSON summary line
"""
import argparse
import json
import random
import sys
import time

from web_game import Browser, Server, WebGame


def win_and_kill(g, rng):
    """Plays one level to its win, then waits a seeded moment (sometimes before the save can
    be durable) and kills the browser. Returns (level the win leads to, reported durable)."""
    g.start_playing()
    g.win()
    won = g.prefs().get("LEVEL1")
    delay = rng.choice((0.0, 0.002, 0.01, 0.03, rng.uniform(0, 0.3)))
    durable = False
    deadline = time.time() + delay
    while True:
        durable = durable or bool(g.b.eval("dinoforge.isDurable()"))
        if time.time() >= deadline:
            break
        time.sleep(0.002)
    g.b.kill()
    return won, durable


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--trials", type=int, default=50)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args()
    rng = random.Random(args.seed)
    failures, durable_wins, level = [], 0, 1
    with Server() as server:
        b = Browser()
        try:
            for trial in range(args.trials):
                g = WebGame(b, server.url, seed=args.seed + trial).open()
                prefs = g.prefs()
                found = prefs.get("LEVEL1", 1)
                aside = [n for n in b.eval("Module.FS.readdir('/save')")
                         if n.startswith("prefs.db") and n not in ("prefs.db", "prefs.db-wal", "prefs.db-shm")]
                if found < level or aside:
                    failures.append({"trial": trial, "expected_at_least": level, "found": found, "aside": aside})
                try:
                    won, durable = win_and_kill(g, rng)
                except Exception:
                    print("trial %d: the page said:\n%s" % (trial, b.console()[-4000:]), file=sys.stderr)
                    raise
                if durable:
                    durable_wins += 1
                    level = won
                b.restart()
            g = WebGame(b, server.url).open()
            found = g.prefs().get("LEVEL1", 1)
            if found < level:
                failures.append({"trial": args.trials, "expected_at_least": level, "found": found})
        finally:
            b.close()
    print(json.dumps({"trials": args.trials, "durable_wins": durable_wins, "final_level": level,
                      "failures": failures}), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
