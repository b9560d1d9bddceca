#!/usr/bin/env python3
"""Kill trials of the browser build: wins in headless Chromium, the whole browser killed
(SIGKILL) at a seeded moment after each win, then a restart on the same profile. Every win
the page had reported durable (window.dinoforge.isDurable() after the win) must be in the
save after the restart, and the save must open (the game boots with nothing set aside).

With --tabs 2 the game is open in two tabs of the browser: the tabs take turns to win, and
right after each win the other tab, which may not have seen it yet, writes the level it
has (as a stale copy would) before the kill.

  tests/web/kill_trials.py --trials 50 [--seed N] [--tabs 1|2]   prints one JSON summary line
"""
import argparse
import json
import random
import sys
import time

from web_game import Browser, Server, WebGame


def win_and_kill(g, rng, others=()):
    """Plays one level to its win, lets each other tab write the level it has, then waits a
    seeded moment (sometimes before the save can be durable) and kills the browser. Returns
    (level the win leads to, reported durable)."""
    g.b.send("Page.bringToFront")
    g.start_playing()
    g.win()
    won = g.prefs().get("LEVEL1")
    for other in others:
        other.send(cmd="prefs-set", key="LEVEL1", value=other.state()["level"])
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
    p.add_argument("--tabs", type=int, choices=(1, 2), default=1)
    args = p.parse_args()
    rng = random.Random(args.seed)
    failures, durable_wins, level = [], 0, 1
    with Server() as server:
        b = Browser()
        try:
            for trial in range(args.trials):
                g = WebGame(b, server.url, seed=args.seed + trial).open()
                games = [g] + [WebGame(b.new_tab(), server.url, seed=args.seed + trial).open()
                               for _ in range(args.tabs - 1)]
                prefs = g.prefs()
                found = prefs.get("LEVEL1", 1)
                aside = [n for n in b.eval("Module.FS.readdir('/save')")
                         if n.startswith("prefs.db") and n not in ("prefs.db", "prefs.db-wal", "prefs.db-shm")]
                if found < level or aside:
                    failures.append({"trial": trial, "expected_at_least": level, "found": found, "aside": aside})
                try:
                    player = games[trial % len(games)]
                    won, durable = win_and_kill(player, rng, [o for o in games if o is not player])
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
    print(json.dumps({"trials": args.trials, "tabs": args.tabs, "durable_wins": durable_wins, "final_level": level,
                      "failures": failures}), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
