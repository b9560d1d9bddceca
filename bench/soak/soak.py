#!/usr/bin/env python3
"""Soak: the autoplay bot plays N games on one save folder, in processes of --per-process games
back to back (one process for all of them by default). Fails when a game process exits badly,
a game is missing, an error line shows in the log, or resident memory after the first 50
games of a process grows by more than 10%. Prints the figures bench/run prints, as
`BENCH <name> <value> <unit>` lines, and a JSON summary on the last line.

  bench/soak/soak.py [--games 1000] [--per-process N] [--seed 11] [--binary PATH]
                     [--data-dir DIR] [--games-log FILE]

--data-dir plays on that save folder (kept afterwards), so a stopped run can go on from the
level it reached; --games-log appends each game's JSON line (level, map, result, kills).
"""
import argparse
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(ROOT, "build", "release", "app", "dinoforge")
WARM_UP_GAMES = 50
RSS_GROWTH_LIMIT = 0.10
SAMPLE_S = 0.2
STALL_S = 300  # no game finished for this long: the bot is stuck


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_process(binary, data_dir, games, seed, log, games_log):
    """One autoplay process; returns (game lines, rss samples [(games done, kB)], stderr)."""
    err = tempfile.TemporaryFile()
    p = subprocess.Popen([binary, "--headless", "--autoplay", str(games), "--seed", str(seed), "--ads", "instant",
                          "--data-dir", data_dir], stdout=subprocess.PIPE, stderr=err, text=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(l) for l in p.stdout] and None, daemon=True).start()
    results, samples, last_game = [], [], time.monotonic()
    while p.poll() is None:
        try:
            while True:
                line = lines.get_nowait()
                if line.startswith("{"):
                    results.append(json.loads(line))
                    last_game = time.monotonic()
                    if games_log:
                        games_log.write(line)
                        games_log.flush()
                    if len(results) % 25 == 0:
                        log("soak: %d games, resident %.1f MB" % (len(results), (rss_kb(p.pid) or 0) / 1024.0))
        except queue.Empty:
            pass
        kb = rss_kb(p.pid)
        if kb:
            samples.append((len(results), kb))
        if time.monotonic() - last_game > STALL_S:
            p.kill()
            log("soak: no game ended in %d s; killed the process" % STALL_S)
        time.sleep(SAMPLE_S)
    p.wait()
    time.sleep(0.1)
    while not lines.empty():
        line = lines.get()
        if line.startswith("{"):
            results.append(json.loads(line))
            if games_log:
                games_log.write(line)
    err.seek(0)
    return p.returncode, results, samples, err.read().decode(errors="replace")


def rss_check(samples, games):
    """(kB after the warm-up, peak kB after it, growth) of one process, or None when too short."""
    after = [kb for done, kb in samples if done >= WARM_UP_GAMES]
    if games <= WARM_UP_GAMES or len(after) < 2:
        return None
    base = after[0]
    return base, max(after), (max(after) - base) / base


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--games", type=int, default=1000)
    ap.add_argument("--per-process", type=int, default=0, help="games per process (default: all in one)")
    ap.add_argument("--seed", type=int, default=11)
    ap.add_argument("--binary", default=os.environ.get("DINO_BINARY", DEFAULT_BINARY))
    ap.add_argument("--data-dir", help="save folder to play on and keep (default: a fresh temporary one)")
    ap.add_argument("--games-log", help="file each game's JSON line is appended to")
    args = ap.parse_args()

    def log(*a):
        print(*a, file=sys.stderr, flush=True)

    per = args.per_process or args.games
    data_dir = args.data_dir or tempfile.mkdtemp(prefix="dino_soak_")
    os.makedirs(data_dir, exist_ok=True)
    games_log = open(args.games_log, "a") if args.games_log else None
    problems, all_games, peak_kb, checks = [], [], 0, []
    start = time.perf_counter()
    n = 0
    while n < args.games:
        k = min(per, args.games - n)
        log("soak: games %d..%d" % (n, n + k - 1))
        code, games, samples, stderr = run_process(args.binary, data_dir, k, args.seed + n, log, games_log)
        all_games += games
        n += k
        peak_kb = max([peak_kb] + [kb for _, kb in samples])
        errors = [l for l in stderr.splitlines() if l.startswith("error:")]
        if code != 0:
            problems.append("a process exited with %d: %s" % (code, stderr[-1500:]))
        if len(games) != k:
            problems.append("%d of %d games reported by a process" % (len(games), k))
        if errors:
            problems.append("error lines: %s" % errors[:5])
        check = rss_check(samples, k)
        if check:
            checks.append(check)
            if check[2] > RSS_GROWTH_LIMIT:
                problems.append("resident memory grew %.1f%% after game %d (%d kB to %d kB)"
                                % (100 * check[2], WARM_UP_GAMES, check[0], check[1]))
        if problems:
            break
    wall = time.perf_counter() - start
    wins = sum(1 for g in all_games if g.get("result") == "win")
    print("BENCH soak_games_per_s %.3f games/s" % (len(all_games) / wall))
    print("BENCH soak_rss_mb %.3f MB" % (peak_kb / 1024.0))
    summary = {"games": len(all_games), "wins": wins, "losses": len(all_games) - wins, "seconds": round(wall, 1),
               "games_per_s": round(len(all_games) / wall, 3), "peak_rss_mb": round(peak_kb / 1024.0, 1),
               "levels_reached": max([g.get("level", 0) for g in all_games] or [0]),
               "rss_after_warm_up_mb": [round(c[0] / 1024.0, 1) for c in checks],
               "rss_growth_pct": [round(100 * c[2], 2) for c in checks], "ok": not problems}
    print(json.dumps(summary))
    if problems:
        log("soak FAILED (save folder %s):\n%s" % (data_dir, "\n".join(problems)))
        return 1
    if not args.data_dir:
        shutil.rmtree(data_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
