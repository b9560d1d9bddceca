#!/usr/bin/env python3
"""Kill trials: plays scripted wins through the driver and SIGKILLs the game at seeded random
moments (while it boots, between two commands, or in the middle of one), then restarts it on
the same save folder and checks that nothing the player saw saved was lost and that nothing
stored is garbage.

  tests/reliability/kill_trials.py --trials 200 [--seed N] [--copies 2] [--binary PATH] [--keep]

With --copies 2, two copies of the game play, are killed and restart on the one save folder at
once, each with its own seeded moments.

What a restart must show:
  - the save file opens as it is (no "moved aside" copy appears, no error line at boot);
  - LEVEL1 and BOSSLEVEL1 are integers, at least what the driver last read before the kill
    and, with one copy, at most one win more (a win the kill interrupted may or may not have
    landed; with two, the other copy's wins count too);
  - UNLOCKEDLIST1 is a JSON array of distinct integers holding every part seen unlocked;
  - every BONUS entry is an integer.
Prints one summary JSON line on stdout; exits 1 with the reason on the first broken check.
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client import LEAVE_BUTTONS, Client, GameError  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(ROOT, "build", "release", "app", "dinoforge")
LOSE_BUTTONS = ("bRetry",) + LEAVE_BUTTONS
BOOT_KILL_SHARE = 0.1    # share of trials killed while the game boots
BOOT_KILL_MAX_S = 0.06   # a boot takes ~40 ms headless
INFLIGHT_MAX_S = 0.01    # how long a command may run before the kill lands
MAX_COMMANDS = 160       # a scripted win takes some 30 to 60 commands
TIMER_KILL_SHARE = 0.4   # share of the other trials killed by a timer, not at a command
TIMER_KILL_MAX_S = 0.8   # a scripted win takes some 0.2 s


class Killed(Exception):
    pass


class Expectation:
    """What the save folder must hold, from what the driver read before each kill."""

    def __init__(self, alone=True):
        self.alone = alone  # no other copy plays on the save: a level can be bounded above
        self.level = 1
        self.boss = 0
        self.unlocks = set()
        self.win_in_flight = False  # enemies were struck and the win is not yet seen
        self.boss_in_flight = False
        self.confirmed_wins = 0
        self.confirmed_boss_wins = 0

    def saw_state(self, s):
        if s["state"] == "Win" and self.win_in_flight:
            self.confirmed_wins += 1
            self.confirmed_boss_wins += 1 if self.boss_in_flight else 0
            self.win_in_flight = self.boss_in_flight = False
        self.level = max(self.level, s["level"])
        self.boss = max(self.boss, s["bossLevel"])

    def saw_prefs(self, prefs):
        text = prefs.get("UNLOCKEDLIST1")
        if isinstance(text, str):
            try:
                self.unlocks |= set(json.loads(text))
            except (ValueError, TypeError):
                pass  # the check after the restart reports it

    def check(self, prefs):
        """Problems with the stored values read after a restart (empty when all is well)."""
        bad = []
        level, boss = prefs.get("LEVEL1", 1), prefs.get("BOSSLEVEL1", 0)
        top = self.level + (1 if self.win_in_flight else 0) if self.alone else float("inf")
        if not isinstance(level, int) or not self.level <= level <= top:
            bad.append("LEVEL1 is %r, expected %d..%d" % (level, self.level, top))
        top = self.boss + (1 if self.boss_in_flight else 0) if self.alone else float("inf")
        if not isinstance(boss, int) or not self.boss <= boss <= top:
            bad.append("BOSSLEVEL1 is %r, expected %d..%d" % (boss, self.boss, top))
        if "UNLOCKEDLIST1" in prefs:
            bad += self._check_unlocks(prefs["UNLOCKEDLIST1"])
        elif self.unlocks:
            bad.append("UNLOCKEDLIST1 is gone; it held %s" % sorted(self.unlocks))
        for key, value in prefs.items():
            if key.startswith("BONUS") and (not isinstance(value, int) or isinstance(value, bool)):
                bad.append("%s is %r, not an integer" % (key, value))
        return bad

    def _check_unlocks(self, text):
        try:
            keys = json.loads(text) if isinstance(text, str) else None
        except ValueError:
            keys = None
        if not isinstance(keys, list) or not all(isinstance(k, int) and not isinstance(k, bool) for k in keys):
            return ["UNLOCKEDLIST1 is %r, not a JSON array of integers" % (text,)]
        bad = []
        if len(set(keys)) != len(keys):
            bad.append("UNLOCKEDLIST1 %s holds a key twice" % text)
        lost = self.unlocks - set(keys)
        if lost:
            bad.append("UNLOCKEDLIST1 %s lost %s" % (text, sorted(lost)))
        return bad


class KillingClient(Client):
    """A client that SIGKILLs the game when its `budget`-th command is under way, or, with
    `after_s`, from a timer at that moment whatever the game is doing."""

    def __init__(self, binary, data_dir, rng, expect, seed, budget=0, after_s=None):
        super().__init__(binary, data_dir, seed=seed)
        self.rng, self.budget, self.expect, self.count = rng, budget, expect, 0
        self.timer = None
        if after_s is not None:
            self.timer = threading.Timer(after_s, self._timer_kill)
            self.timer.start()
        self.timer_fired = False

    def _timer_kill(self):
        self.timer_fired = True
        os.kill(self.proc.pid, signal.SIGKILL)

    def send(self, **cmd):
        self.count += 1
        if self.count == self.budget:
            self.post(**cmd)
            time.sleep(self.rng.uniform(0, INFLIGHT_MAX_S))
            self.kill()
            raise Killed(cmd.get("cmd"))
        try:
            answer = super().send(**cmd)
        except GameError:
            if self.timer_fired:
                self.proc.wait(timeout=30)
                raise Killed("timer")
            raise
        if cmd.get("cmd") == "state":
            self.expect.saw_state(answer)
        elif cmd.get("cmd") == "prefs":
            self.expect.saw_prefs(answer.get("prefs", {}))
        return answer


def play_one_game(c, expect):
    """Home -> Playing -> every enemy struck down -> Win (or Lose) -> Home."""
    c.wait_state("Home")
    c.prefs()  # what the last win unlocked is now on record
    s = press_play(c)
    expect.win_in_flight, expect.boss_in_flight = True, bool(s.get("isBoss"))

    def strike(_):
        c.kill_foes()

    c.kill_foes()
    end = c.wait_state(("Win", "Lose"), max_frames=3000, on_step=strike)
    if end["state"] == "Lose":
        expect.win_in_flight = expect.boss_in_flight = False
    leave_end_screen(c, LEAVE_BUTTONS if end["state"] == "Win" else LOSE_BUTTONS)
    return end["state"]


def press_play(c, max_rounds=30):
    """Closes the home screen's bonus offer when it shows, then presses play."""
    for _ in range(max_rounds):
        c.step(5)
        c.tap_any(("bNoThanks",))
        c.step(2)
        c.tap_any(("bPlay",))
        c.step(10)
        s = c.state()
        if s["state"] == "Playing":
            return s
    raise GameError("play did not start: bNoThanks then bPlay tapped %d times; state %s" % (max_rounds, c.state()))


def leave_end_screen(c, buttons, max_rounds=60):
    for _ in range(max_rounds):
        c.step(10)
        if c.state()["state"] == "Home":
            return
        c.tap_any(buttons)
    raise GameError("stuck on the end screen: none of %s led home; state %s" % ("/".join(buttons), c.state()))


def boot_and_verify(binary, data_dir, expect, seed, trial):
    """Restarts on the save folder and checks what it holds; returns the running client."""
    c = Client(binary, data_dir, seed=seed)
    prefs = c.prefs()
    errors = [l["text"] for l in c.log_lines() if l["level"] == "error"]
    aside = [n for n in os.listdir(data_dir) if ".corrupt" in n]
    problems = expect.check(prefs)
    if errors:
        problems.append("error lines at boot: %s" % errors[:5])
    if aside:
        problems.append("the save file was moved aside: %s" % aside)
    if problems:
        c.kill()
        raise GameError("after kill %d: %s\nprefs: %s" % (trial, "; ".join(problems), json.dumps(prefs)))
    expect.saw_prefs(prefs)
    expect.win_in_flight = expect.boss_in_flight = False
    expect.level, expect.boss = prefs.get("LEVEL1", 1), prefs.get("BOSSLEVEL1", 0)
    return c


def run_trial(binary, data_dir, rng, expect, trial, stats):
    seed = rng.randrange(1, 1 << 30)
    if rng.random() < BOOT_KILL_SHARE:
        c = Client(binary, data_dir, seed=seed)
        time.sleep(rng.uniform(0, BOOT_KILL_MAX_S))
        c.kill()
        stats["boot"] += 1
        return
    check = boot_and_verify(binary, data_dir, expect, seed, trial)
    check.quit()
    if rng.random() < TIMER_KILL_SHARE:
        c = KillingClient(binary, data_dir, rng, expect, seed, after_s=rng.uniform(0, TIMER_KILL_MAX_S))
    else:
        c = KillingClient(binary, data_dir, rng, expect, seed, budget=rng.randint(1, MAX_COMMANDS))
    try:
        while True:
            result = play_one_game(c, expect)
            stats["games_won" if result == "Win" else "games_lost"] += 1
    except Killed as k:
        stats["killed_in_" + str(k)] = stats.get("killed_in_" + str(k), 0) + 1
    finally:
        if c.timer:
            c.timer.cancel()


def final_check(binary, data_dir, expect):
    c = boot_and_verify(binary, data_dir, expect, 1, -1)
    prefs = c.prefs()
    code = c.quit()
    if code != 0:
        raise GameError("the game exited with %d on quit" % code)
    db = sqlite3.connect(os.path.join(data_dir, "prefs.db"))
    try:
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
    finally:
        db.close()
    if verdict != "ok":
        raise GameError("integrity check of prefs.db: %s" % verdict)
    return prefs


def run_copies(binary, data_dir, args, stats):
    """Runs --trials trials in each of --copies copies at once; returns their expectations."""
    expects = [Expectation(alone=args.copies == 1) for _ in range(args.copies)]
    failures = []

    def copy(k):
        rng = random.Random(args.seed if args.copies == 1 else args.seed * 1000 + k)
        try:
            for trial in range(args.trials):
                if failures:
                    return
                run_trial(binary, data_dir, rng, expects[k], trial, stats)
        except GameError as e:
            failures.append(e)

    threads = [threading.Thread(target=copy, args=(k,)) for k in range(args.copies)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures:
        raise failures[0]
    return expects


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--trials", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--copies", type=int, default=1, choices=(1, 2))
    ap.add_argument("--binary", default=os.environ.get("DINO_BINARY", DEFAULT_BINARY))
    ap.add_argument("--keep", action="store_true", help="keep the save folder")
    args = ap.parse_args()
    data_dir = tempfile.mkdtemp(prefix="dino_kill_")
    stats = {"trials": args.trials, "copies": args.copies, "seed": args.seed, "boot": 0, "games_won": 0,
             "games_lost": 0}
    start = time.perf_counter()
    ok = False
    try:
        expects = run_copies(args.binary, data_dir, args, stats)
        expect = Expectation(alone=args.copies == 1)  # what every copy saw, together
        for e in expects:
            expect.level, expect.boss = max(expect.level, e.level), max(expect.boss, e.boss)
            expect.unlocks |= e.unlocks
            expect.win_in_flight |= e.win_in_flight
            expect.boss_in_flight |= e.boss_in_flight
        prefs = final_check(args.binary, data_dir, expect)
        stats.update(confirmed_wins=sum(e.confirmed_wins for e in expects),
                     confirmed_boss_wins=sum(e.confirmed_boss_wins for e in expects),
                     final_level=prefs.get("LEVEL1"), final_boss_level=prefs.get("BOSSLEVEL1", 0),
                     unlocked=len(expect.unlocks), seconds=round(time.perf_counter() - start, 1))
        print(json.dumps(stats, sort_keys=True))
        ok = True
    except GameError as e:
        print("kill trials FAILED (seed %d, save folder %s):\n%s" % (args.seed, data_dir, e), file=sys.stderr)
        print(json.dumps(stats, sort_keys=True), file=sys.stderr)
    finally:
        if ok and not args.keep:
            shutil.rmtree(data_dir, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
