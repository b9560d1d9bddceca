"""The in-game kill counter on real levels: it starts at 0/N, where N is every enemy the level
must beat, and stands at N/N when the level is won."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")


def game_at_level(level):
    # The arena is made on entering the home screen, so the level is stored before a launch.
    first = Game(BINARY)
    first.send(cmd="prefs-set", key="LEVEL1", value=level)
    first.quit()
    return Game(BINARY, data_dir=first.data_dir)


class KillCounter(unittest.TestCase):
    def counter_text_id(self, g):
        counters = [o for o in g.objects(name="KillCounter") if o["active"]]
        self.assertTrue(counters, "no kill counter on screen")
        for o in g.objects(component="Text"):
            if o["active"] and o["path"].startswith(counters[0]["path"]):
                return o["id"]
        self.fail("the kill counter has no text")

    def text(self, g, text_id):
        return g.send(cmd="get", id=text_id, component="Text", field="text")["value"]

    def test_the_counter_runs_from_zero_to_every_enemy_of_the_level(self):
        for level in (1, 4, 12):
            with self.subTest(level=level):
                g = game_at_level(level)
                try:
                    self.assertEqual(g.start_playing()["level"], level)
                    g.step(10)
                    n = len([o for o in g.objects(component="EnemyDino") if o["active"]])
                    self.assertGreater(n, 0)
                    counter = self.counter_text_id(g)
                    self.assertEqual(self.text(g, counter), "0/%d" % n)
                    g.kill_all_enemies()
                    # The win hides the in-game screen; its counter keeps the last count.
                    g.wait_state("Win", max_frames=2000)
                    self.assertEqual(self.text(g, counter), "%d/%d" % (n, n))
                finally:
                    g.quit()


if __name__ == "__main__":
    unittest.main(verbosity=2)
