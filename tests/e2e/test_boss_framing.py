"""Boss levels frame the user's dinosaur and the boss together: through the fight the user's
dinosaur stays above the spell buttons (the room to dodge is not under the thumbs) and below
the boss's bar, and the boss stays on screen."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
SIZE = (390, 844)
BOSSES = {"rex": 0, "trike": 1, "stego": 2}
# The fight: the dinosaur runs away from the boss, to one side, to the other, then at it; each
# leg held for so many frames, and the framing looked at after each.
LEGS = (("S", 90), ("A", 60), ("D", 120), ("W", 90), ("S", 150))


def edges(g, name):
    """The top and bottom edges of the named active widget, in pixels from the top of the screen."""
    o = [o for o in g.objects(name=name) if o["active"]][0]
    x, y, w, h = o["rect"]  # y up
    return SIZE[1] - (y + h), SIZE[1] - y


def screen_of(g, component):
    o = [o for o in g.objects(component=component) if o["active"]][0]
    return o["screen"]


class BossFraming(unittest.TestCase):
    def game(self, boss):
        data = tempfile.mkdtemp(prefix="dino_bossframe_")
        self.addCleanup(shutil.rmtree, data, True)
        g = Game(BINARY, data_dir=data)
        g.wait_state("Home")
        g.send(cmd="prefs-set", key="LEVEL1", value=5)
        g.send(cmd="prefs-set", key="BOSSLEVEL1", value=boss)
        g.quit()
        g = Game(BINARY, data_dir=data, extra=["--width", str(SIZE[0]), "--height", str(SIZE[1]),
                                               "--safe-area", "47,0,34,0"])
        return g

    def test_the_player_stays_clear_of_the_thumbs(self):
        for name, boss in BOSSES.items():
            with self.subTest(boss=name):
                g = self.game(boss)
                try:
                    self.fight(g, name)
                finally:
                    g.quit()

    def fight(self, g, name):
        g.start_playing()
        g.step(30)
        for moment, (key, frames) in enumerate(LEGS):
            g.send(cmd="key", key=key, phase="down")
            g.step(frames)
            g.send(cmd="key", key=key, phase="up")
            buttons = min(edges(g, n)[0] for n in ("bSpell1", "bSpell2"))
            bar = [o for o in g.objects(name="Panel") if o["active"] and o["path"].endswith("BossBar/Panel")]
            bar_bottom = SIZE[1] - bar[0]["rect"][1] if bar else 0
            px, py, pz = screen_of(g, "Player")
            bx, by, bz = screen_of(g, "Boss")
            where = "%s after leg %d: player at %.0f,%.0f, buttons from %.0f, bar to %.0f" % (
                name, moment, px, py, buttons, bar_bottom)
            self.assertGreater(pz, 0, where)
            self.assertLess(py, buttons - 40, where)
            self.assertGreater(py, bar_bottom, where)
            self.assertTrue(0 <= px <= SIZE[0], where)
            self.assertTrue(0 <= bx <= SIZE[0] and 0 <= by <= SIZE[1] and bz > 0,
                            "%s after leg %d: the boss at %.0f,%.0f is off screen" % (name, moment, bx, by))


if __name__ == "__main__":
    unittest.main()
