"""The ground cover is drawn only: the bot's seeded games end at the same game second with the
same kills whether the cover is drawn or not, starting in the first arena (a boss among its
games) and in the jungle and the volcano, whose covers are the densest and hold glowing pieces."""
import os
import shutil
import subprocess
import tempfile
import unittest

from driver import Game

BINARY = os.environ.get("DINO_BINARY", "")
# Start level and number of games of each run (levels 9 and 17 play a jungle and a volcano arena).
RUNS = ((0, 5), (9, 2), (17, 2))


def save_at(level):
    """A save folder whose next level is `level`."""
    data = tempfile.mkdtemp(prefix="dino_cover_")
    g = Game(BINARY, data_dir=data)
    try:
        g.wait_state("Home")
        g.send(cmd="prefs-set", key="LEVEL1", value=level)
    finally:
        g.quit()
    return data


def bot_games(save, games, *extra):
    data = tempfile.mkdtemp(prefix="dino_cover_run_")
    try:
        shutil.copytree(save, data, dirs_exist_ok=True)
        p = subprocess.run([BINARY, "--headless", "--autoplay", str(games), "--seed", "7", "--ads", "instant",
                            "--data-dir", data] + list(extra), capture_output=True, text=True, timeout=600)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    assert p.returncode == 0, p.stderr[-2000:]
    return [line for line in p.stdout.splitlines() if line.startswith("{")]


class SameGame(unittest.TestCase):
    def test_a_seeded_run_plays_the_same_game_with_and_without_the_ground_cover(self):
        for level, games in RUNS:
            with self.subTest(level=level):
                save = save_at(level)
                try:
                    with_cover, without = bot_games(save, games), bot_games(save, games, "--no-ground-cover")
                finally:
                    shutil.rmtree(save, ignore_errors=True)
                self.assertEqual(len(with_cover), games)
                self.assertIn('"level":%d,' % level, with_cover[0])
                self.assertEqual(with_cover, without)


if __name__ == "__main__":
    unittest.main()
