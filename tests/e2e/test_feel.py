"""The feedback layer is presentation only: the bot's seeded games (a boss and a loss among
them) end at the same game second with the same kills whether the layer is on or off, with
the rings under the fighters and the model turning to what it bites; also for a dinosaur
whose head's bite rides on its model (the duckbill's)."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from driver import Game

BINARY = os.environ.get("DINO_BINARY", "")
CONTENT = os.environ.get("DINO_CONTENT", os.path.join(os.path.dirname(__file__), "..", "..", "content"))
GAMES = 7
DUCKBILL = 2003


def bot_games(*extra, games=GAMES, save=None):
    data = tempfile.mkdtemp(prefix="dino_feel_")
    if save:
        shutil.rmtree(data)
        shutil.copytree(save, data)
    try:
        p = subprocess.run([BINARY, "--headless", "--autoplay", str(games), "--seed", "7", "--ads", "instant",
                            "--data-dir", data] + list(extra), capture_output=True, text=True, timeout=600)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    assert p.returncode == 0, p.stderr[-2000:]
    return [line for line in p.stdout.splitlines() if line.startswith("{")]


def save_wearing(head):
    """A save folder whose dinosaur wears `head` (every part unlocked, as the T key does)."""
    data = tempfile.mkdtemp(prefix="dino_feel_save_")
    g = Game(BINARY, data_dir=data)
    try:
        g.wait_state("Home")
        g.send(cmd="key", key="T", phase="down")
        g.step(2)
        g.send(cmd="key", key="T", phase="up")
        g.send(cmd="prefs-set", key="CHOSENHEAD1", value=head)
        g.step(2)
    finally:
        g.quit()
    return data


class SameGame(unittest.TestCase):
    def test_a_seeded_run_plays_the_same_game_with_and_without_the_feedback_layer(self):
        with_feel, without = bot_games(), bot_games("--no-feel")
        self.assertEqual(len(with_feel), GAMES)
        self.assertTrue(any('"Boss' in line for line in with_feel), "no boss level among the games")
        self.assertEqual(with_feel, without)

    def test_the_duckbills_bite_on_its_turning_model_plays_the_same_game(self):
        save = save_wearing(DUCKBILL)
        try:
            with_feel = bot_games(games=3, save=save)
            without = bot_games("--no-feel", games=3, save=save)
        finally:
            shutil.rmtree(save, ignore_errors=True)
        self.assertEqual(len(with_feel), 3)
        self.assertEqual(with_feel, without)


class SameGameWhateverTheScreensHold(unittest.TestCase):
    def test_a_seeded_run_plays_the_same_game_with_more_widgets_on_a_screen(self):
        """The crowd and the animators take turns among themselves: three more (hidden) widgets
        in the settings panel, which every run builds, leave the seeded games as they were."""
        content = tempfile.mkdtemp(prefix="dino_feel_content_")
        try:
            shutil.copytree(CONTENT, content, dirs_exist_ok=True)
            panel = os.path.join(content, "UI", "SettingsPanel.json")
            with open(panel, encoding="utf-8") as f:
                template = json.load(f)
            template.setdefault("children", []).extend(
                {"name": "Spare%d" % i, "active": False} for i in range(3))
            with open(panel, "w", encoding="utf-8") as f:
                json.dump(template, f, indent=1)
            more = bot_games("--content", content)
        finally:
            shutil.rmtree(content, ignore_errors=True)
        self.assertEqual(len(more), GAMES)
        self.assertEqual(more, bot_games())


if __name__ == "__main__":
    unittest.main()
