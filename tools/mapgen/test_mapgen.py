"""The arena generator's undergrowth: walk-through bushes that never stand in a solid prop or
on the user's start, with a share of them round the start so the first view is not bare."""
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapgen  # noqa: E402

CONTENT = os.environ.get("DINO_CONTENT", os.path.join(os.path.dirname(__file__), "..", "..", "content"))


def solid_and_scrub(arena):
    props = next(c for c in arena["children"] if c["name"] == "Props")["children"]
    solid = [p for p in props if not p["name"].startswith("Scrub") and "Bush" not in p["template"]]
    return solid, [p for p in props if p["name"].startswith("Scrub")]


class Undergrowth(unittest.TestCase):
    def test_bushes_keep_clear_of_solid_props_and_the_start_in_every_theme(self):
        for index in (0, 4, 9, 13, 17):  # one arena of each theme
            with self.subTest(arena=index):
                solid, scrub = solid_and_scrub(mapgen.build_map(index, CONTENT))
                self.assertGreater(len(scrub), 40)
                near_start = 0
                for s in scrub:
                    x, _, z = s["position"]
                    self.assertTrue(mapgen.X_MIN < x < mapgen.X_MAX and mapgen.Z_MIN < z < mapgen.Z_MAX, s)
                    d = math.hypot(x - mapgen.SPAWN[0], z - mapgen.SPAWN[2])
                    self.assertGreaterEqual(d, mapgen.DECOR_START_RING[0] - 0.1, s)
                    near_start += d <= mapgen.DECOR_START_RING[1] + 0.1
                    for p in solid:  # a solid prop's spot is at least its radius from every bush
                        px, _, pz = p["position"]
                        self.assertGreater(math.hypot(x - px, z - pz), 2.7, (s["name"], p["name"]))
                # the first view of the arena is not bare floor
                self.assertGreaterEqual(near_start, len(scrub) // 4)


if __name__ == "__main__":
    unittest.main()
