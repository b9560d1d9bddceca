"""The payoff screens on small phones. The lose screen: after a game lost with some enemies defeated, it says which
level it was, how many of its enemies fell, and how far the next part's bar stands (the progress
the player keeps), with a tip; its title, card and Retry sit inside the safe area, none over
another, with the fallen dinosaur left in view between the card and Retry, and Retry low where
the thumb is. A second loss in a row gives another tip. The win screen's line under the unlock
bar: the level won and its enemies defeated, or, after a boss, that the boss is defeated."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
NOTCH = (47, 0, 34, 0)  # top, right, bottom, left in points
SCREENS = (((390, 844), NOTCH), ((360, 640), (0, 0, 0, 0)))
# What the screen is made of; each must be shown, and no two may overlap.
PARTS = ("Title", "Level", "Card", "RetryPulse")
# The space kept free of the screen's parts above and below the fallen dinosaur, as a share of
# the screen's height.
BODY_ROOM = 0.06


def box(o):
    """A rect (x, y from the bottom, w, h) as (left, top, right, bottom) from the top-left."""
    x, y, w, h = o["rect"]
    return x, o["size"][1] - (y + h), x + w, o["size"][1] - y


def overlap(a, b):
    return a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5


class Payoffs(unittest.TestCase):
    def game(self, size, insets, level=3):
        data = tempfile.mkdtemp(prefix="dino_lose_")
        self.addCleanup(shutil.rmtree, data, True)
        g = Game(BINARY, data_dir=data)
        g.wait_state("Home")
        g.send(cmd="prefs-set", key="LEVEL1", value=level)
        g.quit()
        g = Game(BINARY, data_dir=data, extra=["--width", str(size[0]), "--height", str(size[1]),
                                               "--safe-area", ",".join(map(str, insets))])
        self.addCleanup(g.quit)
        return g


class LoseScreen(Payoffs):
    def lose(self, g, kills):
        """Plays, defeats `kills` enemies, then the user's dinosaur falls."""
        g.start_playing()
        g.step(30)
        enemies = [o for o in g.objects(component="EnemyDino") if o["active"]]
        self.assertGreater(len(enemies), kills, "the level has enemies to spare")
        for e in enemies[:kills]:
            g.send(cmd="call", id=e["id"], component="EnemyDino", method="TakeDamage", args=[1e6])
        g.step(10)
        for p in g.objects(component="Player"):
            g.send(cmd="call", id=p["id"], component="Player", method="TakeDamage", args=[1e7])
        g.wait_state("Lose", max_frames=600)
        g.step(120)  # the title has landed and the kills have counted up
        summary = g.objects(component="LoseSummary")[0]
        return g.send(cmd="call", id=summary["id"], component="LoseSummary", method="GetSummary")["result"]

    def shown(self, g, path_end):
        found = [o for o in g.objects(name=path_end.split("/")[-1])
                 if o["active"] and o["path"].endswith("MenuLose/" + path_end)]
        self.assertEqual(len(found), 1, path_end)
        return found[0]

    def test_the_screen_says_what_was_done_and_kept_and_lays_out_round_the_body(self):
        for size, insets in SCREENS:
            with self.subTest(size=size):
                g = self.game(size, insets)
                summary = self.lose(g, 2)
                text = lambda path: self.shown(g, path)["text"]["text"]
                self.assertEqual(text("Level"), "LEVEL 3")
                self.assertEqual(summary["kills"], 2)
                self.assertGreater(summary["enemies"], 2)
                self.assertEqual(text("Card/KillsValue"), "2/%d" % summary["enemies"])
                track = g.objects(component="FeaturesUnlock")[0]
                state = g.send(cmd="call", id=track["id"], component="FeaturesUnlock", method="GetState")["result"]
                self.assertEqual(text("Card/Progress/Bar/Percent"), "%d%%" % int(state["percent"] * 100 + 1e-4))
                self.assertGreater(state["percent"], 0, "level 3 is partway to the next part")
                self.assertEqual(text("Card/Progress/Kept"), "PROGRESS KEPT")
                self.assertTrue(text("Card/Tip"))
                self.assertNotEqual(text("Card/Tip"), summary["tip"], "the tip is shown as its text")

                top, right, bottom, left = insets
                safe = (left, top, size[0] - right, size[1] - bottom)
                boxes = {name: box(dict(self.shown(g, name), size=size)) for name in PARTS}
                for name, b in boxes.items():
                    self.assertTrue(b[0] >= safe[0] - 0.5 and b[1] >= safe[1] - 0.5 and
                                    b[2] <= safe[2] + 0.5 and b[3] <= safe[3] + 0.5,
                                    "%s %s leaves the safe area %s" % (name, b, safe))
                for i, a in enumerate(PARTS):
                    for b in PARTS[i + 1:]:
                        self.assertFalse(overlap(boxes[a], boxes[b]), "%s overlaps %s" % (a, b))
                # The fallen dinosaur shows between the card and Retry, with room around it.
                body_y = g.objects(component="Player")[0]["screen"][1]
                room = BODY_ROOM * size[1]
                self.assertGreater(body_y - boxes["Card"][3], room, "the card reaches the body")
                self.assertGreater(boxes["RetryPulse"][1] - body_y, room, "Retry reaches the body")
                # Retry is big and in the lower part of the screen, where the thumb rests.
                retry = box(dict(self.shown(g, "RetryPulse/bRetry"), size=size))
                self.assertGreater(retry[1], 0.6 * size[1])
                self.assertGreaterEqual(min(retry[2] - retry[0], retry[3] - retry[1]), 48)

    def test_a_second_loss_gives_another_tip_and_retry_goes_home(self):
        g = self.game((390, 844), NOTCH)
        first = self.lose(g, 1)["tip"]
        g.tap("bRetry")
        g.wait_state("Home", max_frames=600)
        second = self.lose(g, 0)
        self.assertNotEqual(second["tip"], first)
        self.assertEqual(self.shown(g, "Card/KillsValue")["text"]["text"], "0/%d" % second["enemies"])


class WinLine(Payoffs):
    """Inside the safe area, clear of the bar and the buttons."""

    def test_level_and_kills_or_the_boss(self):
        for level, boss in ((3, False), (5, True)):
            with self.subTest(level=level):
                size = (390, 844)
                g = self.game(size, NOTCH, level)
                g.start_playing()
                g.step(20)
                g.kill_all_enemies()
                g.wait_state("Win", max_frames=2000)
                g.step(120)
                line = {o["path"].split("/Summary/")[-1]: o for o in g.objects(component="RectTransform")
                        if "/MenuWinUnlock/Summary/" in o["path"]}
                self.assertEqual(line["Boss"]["active"], boss)
                self.assertEqual(line["Plain"]["active"], not boss)
                if boss:
                    self.assertEqual(line["Boss"]["text"]["text"], "BOSS DEFEATED!")
                else:
                    self.assertEqual(line["Plain/Level"]["text"]["text"], "LEVEL %d" % level)
                    kills = line["Plain/Kills"]["text"]["text"].split("/")
                    self.assertEqual(kills[0], kills[1])
                    self.assertGreater(int(kills[0]), 0)
                row = box(dict(line["Plain" if not boss else "Boss"], size=size))
                self.assertTrue(row[1] >= NOTCH[0] and row[3] <= size[1] - NOTCH[2])
                others = [o for o in g.objects(component="Selectable") if o["active"]]
                others += [o for o in g.objects(name="Percent") if o["active"] and "/MenuWinUnlock/" in o["path"]]
                self.assertTrue(others)
                for o in others:
                    self.assertFalse(overlap(row, box(dict(o, size=size))), o["path"])


if __name__ == "__main__":
    unittest.main()
