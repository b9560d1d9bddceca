"""The start of a game as a player makes it, through the driver: the assembled dinosaur on its
stand at a relaunch past level 1, and a double tap on play with the babies bonus."""
import math
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
# How high the display stand lifts the dinosaur (the turntable's top), in metres.
STAND_TOP = 0.46


def relaunch_with(prefs):
    """A save folder holding `prefs`, then a game launched on it and settled on the home screen."""
    first = Game(BINARY)
    for key, value in prefs.items():
        first.send(cmd="prefs-set", key=key, value=value)
    first.quit()
    g = Game(BINARY, data_dir=first.data_dir)
    g.wait_state("Home")
    g.step(5)
    return g


class PlayStart(unittest.TestCase):
    def test_the_assembled_dinosaur_stands_at_the_spawn_point_behind_the_bonus_offer(self):
        g = relaunch_with({"LEVEL1": 3})
        try:
            self.assertTrue(any(o["active"] for o in g.objects(name="bNoThanks")), "level 3 offers a bonus")
            spawn = g.objects(name="PlayerSpawnPoint")
            self.assertEqual(len(spawn), 1, spawn)
            bodies = [o for o in g.objects(component="DinoPositionInCustom") if o["active"]]
            self.assertEqual(len(bodies), 1, "one body on the stand: %s" % bodies)
            stand = [o for o in g.objects(name="Dinosaur") if o["active"]]
            self.assertEqual(len(stand), 1, stand)
            # on the display stand's turntable, standing at the spawn point
            stage = [o for o in g.objects(component="StandStage") if o["active"]]
            self.assertEqual(len(stage), 1, stage)
            self.assertLess(math.dist(stage[0]["position"], spawn[0]["position"]), 1e-3, (stage, spawn))
            on_top = [a + b for a, b in zip(spawn[0]["position"], (0, STAND_TOP, 0))]
            self.assertLess(math.dist(stand[0]["position"], on_top), 1e-3, (stand, spawn))
        finally:
            self.assertEqual(g.quit(), 0)
            shutil.rmtree(g.data_dir, ignore_errors=True)

    def test_a_double_tap_on_play_starts_one_game_with_three_babies_at_their_drop_points(self):
        g = relaunch_with({"BONUSBABIES": -1})
        try:
            g.tap("bPlay")
            g.step(1)
            g.send(cmd="tap", name="bPlay")  # may already be gone; the answer does not matter
            g.step(3)
            g.wait_state("Playing", max_frames=120, chunk=1)
            g.step(12)  # past the start of a second game, had the second tap started one
            player = g.objects(component="Player")[0]
            babies = [o for o in g.objects(component="AllyDino") if o["active"]]
            self.assertEqual(len(babies), 3, babies)
            # The stand (hidden), the look of the user's dinosaur, and one model per baby.
            bodies = g.objects(component="DinoPositionInCustom")
            self.assertEqual(len(bodies), 5, [b["path"] for b in bodies])
            looks = [b for b in bodies if b["path"].startswith("Dinosaur")]
            self.assertEqual(looks, [], "no second look left at the top of the scene")
            for baby in babies:
                self.assertGreater(math.dist(baby["position"], player["position"]), 2,
                                   "a baby inside the user's dinosaur: %s, %s" % (baby, player))
            errors = [l["text"] for l in g.log_lines() if l["level"] == "error"]
            self.assertEqual(errors, [])
        finally:
            self.assertEqual(g.quit(), 0)
            shutil.rmtree(g.data_dir, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
