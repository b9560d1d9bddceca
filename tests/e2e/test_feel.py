"""The feedback layer is presentation only: the bot's seeded games (a boss and a loss among
them) end at the same game second with the same kills whether the layer is on or off."""
import os
import shutil
import subprocess
import tempfile
import unittest

BINARY = os.environ.get("DINO_BINARY", "")
GAMES = 7


def bot_games(*extra):
    data = tempfile.mkdtemp(prefix="dino_feel_")
    try:
        p = subprocess.run([BINARY, "--headless", "--autoplay", str(GAMES), "--seed", "7", "--ads", "instant",
                            "--data-dir", data] + list(extra), capture_output=True, text=True, timeout=600)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    assert p.returncode == 0, p.stderr[-2000:]
    return [line for line in p.stdout.splitlines() if line.startswith("{")]


class SameGame(unittest.TestCase):
    def test_a_seeded_run_plays_the_same_game_with_and_without_the_feedback_layer(self):
        with_feel, without = bot_games(), bot_games("--no-feel")
        self.assertEqual(len(with_feel), GAMES)
        self.assertTrue(any('"Boss' in line for line in with_feel), "no boss level among the games")
        self.assertEqual(with_feel, without)


if __name__ == "__main__":
    unittest.main()
