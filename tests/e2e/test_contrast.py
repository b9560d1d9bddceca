"""Every fighter stands out from its ground: on the screens script's shot of each arena theme,
the user's dinosaur and the computer dinosaurs in view have at least 3:1 luminance contrast
with the ground around them (tools/screens/contrast.py measures it)."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "screens"))
import screens  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
MIN_CONTRAST = 3.0


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs a display (run under xvfb-run)")
class Contrast(unittest.TestCase):
    def test_each_fighter_stands_out_from_the_ground_in_every_theme(self):
        out = tempfile.mkdtemp(prefix="dino_contrast_")
        try:
            shooter = screens.Shooter(BINARY, out, measure_contrast=True)
            shooter.all("theme_")
        finally:
            shutil.rmtree(out, ignore_errors=True)
        self.assertEqual(set(shooter.contrasts), {"theme_" + t for t in screens.THEME_LEVELS})
        for theme, figures in sorted(shooter.contrasts.items()):
            kinds = [k for k, _ in figures]
            self.assertIn("player", kinds, "%s: the user's dinosaur was not measured" % theme)
            self.assertIn("enemy", kinds, "%s: no computer dinosaur was measured" % theme)
            for kind, c in figures:
                self.assertGreaterEqual(c, MIN_CONTRAST, "%s: a %s at %.2f:1 against its ground" % (theme, kind, c))


if __name__ == "__main__":
    unittest.main()
