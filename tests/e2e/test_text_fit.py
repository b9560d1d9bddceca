"""Every text fits, in every language, on small phones: the game is walked through its screens
(screens_walk) laid out for screens of 390x844 and of 360x640, once per language, as a device set to
that language starts it. On each screen every shown text must lie inside its rectangle, at or above
its floor size (and no floor below a readable size), with a glyph for every character."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402
from screens_walk import walk  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
CONTENT = os.environ.get("DINO_CONTENT", "")
SIZES = ((390, 844), (360, 640))
# No text may be allowed to shrink below this (canvas units, the reference screen 1248 wide).
READABLE = 24


def languages():
    folder = os.path.join(CONTENT, "Localization")
    return sorted(n[:-5] for n in os.listdir(folder) if n.endswith(".json"))


def text_problems(objects, where):
    out = []
    for o in objects:
        t = o.get("text")
        if not o["active"] or not t:
            continue
        name = "%s: %s %r" % (where, o["path"], t["text"])
        if t["overflows"]:
            out.append("%s does not fit its rect %s (drawn %s)" % (name, o["rect"][2:], t["size"]))
        if t["fontSize"] < t["minFontSize"] or t["minFontSize"] < READABLE:
            out.append("%s is drawn at %.0f (floor %d)" % (name, t["fontSize"], t["minFontSize"]))
        if t["missingGlyphs"]:
            out.append("%s has %d characters without a glyph" % (name, t["missingGlyphs"]))
    return out


class TextFit(unittest.TestCase):
    def game(self, lang, size):
        data = tempfile.mkdtemp(prefix="dino_texts_")
        self.addCleanup(shutil.rmtree, data, True)
        locale = ["--locale", lang.lower()]
        # A player on level 3 is offered a bonus on the home screen.
        g = Game(BINARY, data_dir=data, extra=locale)
        g.wait_state("Home")
        g.send(cmd="prefs-set", key="LEVEL1", value=3)
        g.quit()
        g = Game(BINARY, data_dir=data,
                 extra=locale + ["--ads", "real", "--width", str(size[0]), "--height", str(size[1])])
        self.addCleanup(g.quit)
        return g

    def check(self, g, where, problems):
        problems += text_problems(g.objects(component="Text"), where)

    def walk(self, lang, size):
        g = self.game(lang, size)
        where = "%s %dx%d " % (lang, size[0], size[1])
        problems = []
        walk(g, lambda screen: self.check(g, where + screen, problems))
        return problems

    def test_every_text_fits_in_every_language(self):
        problems = []
        for lang in languages():
            for size in SIZES:
                with self.subTest(lang=lang, size=size):
                    problems += self.walk(lang, size)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))


if __name__ == "__main__":
    unittest.main()
