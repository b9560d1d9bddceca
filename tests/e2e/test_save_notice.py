"""The banner saying progress is not saved: on a save from a newer version of the game it shows
on every screen, inside the safe area, over none of the screen's controls or pictures (the part
pictures on home among them), and every notice fits it in every language."""
import glob
import json
import os
import shutil
import sqlite3
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
CONTENT = os.environ.get("DINO_CONTENT", "")
NOTCH = (47, 0, 34, 0)
SCREENS = (((390, 844), NOTCH), ((360, 640), (0, 0, 0, 0)))
# Besides the controls, what the banner must leave in view.
PICTURES = ("OverviewHead", "OverviewTail", "GameTitle", "LevelLabel", "KillCounter", "Stats", "Card", "Title",
            "Stars", "Picture", "Percent")


def box(o, size):
    x, y, w, h = o["rect"]
    return x, size[1] - (y + h), x + w, size[1] - y


def overlap(a, b):
    return a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5


class SaveNoticePlace(unittest.TestCase):
    def game(self, size, insets, lang="en", cleanup=True):
        data = tempfile.mkdtemp(prefix="dino_notice_")
        self.addCleanup(shutil.rmtree, data, True)
        g = Game(BINARY, data_dir=data)
        g.wait_state("Home")
        g.send(cmd="prefs-set", key="LEVEL1", value=3)
        g.quit()
        # The save now says a newer version of the game wrote it: this one reads it, never writes.
        db = sqlite3.connect(glob.glob(os.path.join(data, "*.db"))[0])
        db.execute("PRAGMA user_version = 2")
        db.commit()
        db.close()
        g = Game(BINARY, data_dir=data, extra=["--width", str(size[0]), "--height", str(size[1]),
                                               "--safe-area", ",".join(map(str, insets)), "--locale", lang])
        if cleanup:
            self.addCleanup(g.quit)
        return g

    def banner(self, g):
        found = [o for o in g.objects(name="Banner") if o["active"] and o["path"].endswith("SaveNotice/Banner")]
        self.assertEqual(len(found), 1, "the notice shows")
        return found[0]

    def check(self, g, size, insets, where, problems):
        g.step(2)
        b = box(self.banner(g), size)
        top, right, bottom, left = insets
        if b[0] < left - 0.5 or b[1] < top - 0.5 or b[2] > size[0] - right + 0.5 or b[3] > size[1] - bottom + 0.5:
            problems.append("%s: the banner %s leaves the safe area" % (where, [round(v) for v in b]))
        others = [o for o in g.objects(component="Selectable") if o["active"] and o.get("interactable")]
        for name in PICTURES:
            others += [o for o in g.objects(name=name) if o["active"]]
        for o in others:
            if o["rect"][2] >= size[0] - 0.5 and o["rect"][3] >= size[1] - 0.5:
                continue  # a backdrop
            if overlap(b, box(o, size)):
                problems.append("%s: the banner covers %s" % (where, o["path"]))

    def test_the_banner_covers_nothing_on_any_screen(self):
        for size, insets in SCREENS:
            with self.subTest(size=size):
                g = self.game(size, insets)
                self.assertEqual(g.state()["save"]["reason"], "newer_version")
                problems = []
                look = lambda where: self.check(g, size, insets, "%dx%d %s" % (size[0], size[1], where), problems)
                g.wait_state("Home")
                g.step(60)
                look("bonus offer")
                g.tap("bNoThanks")
                g.step(40)
                look("home")
                g.tap("bSetting")
                g.step(30)
                look("settings")
                g.tap("Close")
                g.step(20)
                g.tap("bPlay")
                g.wait_state("Playing", max_frames=600)
                g.step(60)
                look("play")
                g.tap("bBack")
                g.step(20)
                look("pause")
                g.tap("bResume")
                g.step(10)
                g.kill_all_enemies()
                g.wait_state("Win", max_frames=2000)
                for _ in range(4):
                    g.step(90)
                    look("win")
                for button in ("bNext", "bClaim", "bLose"):
                    if any(o["active"] for o in g.objects(name=button)) and g.state()["state"] == "Win":
                        g.tap(button)
                g.wait_state("Home", max_frames=600)
                g.step(30)
                if any(o["active"] for o in g.objects(name="bNoThanks")):
                    g.tap("bNoThanks")
                    g.step(40)
                g.tap("bPlay")
                g.wait_state("Playing", max_frames=600)
                g.step(20)
                for p in g.objects(component="Player"):
                    g.send(cmd="call", id=p["id"], component="Player", method="TakeDamage", args=[1e7])
                g.wait_state("Lose", max_frames=600)
                g.step(90)
                look("lose")
                self.assertEqual(problems, [], "\n" + "\n".join(problems))

    @staticmethod
    def fit(g, notices, where):
        g.wait_state("Home")
        g.step(30)
        text = [o for o in g.objects(name="Notice") if o["path"].endswith("Banner/Notice")][0]
        out = []
        # The game shows one notice; the others are put in its place to be laid out.
        for key, value in notices.items():
            g.send(cmd="set", id=text["id"], component="Text", field="text", value=value)
            g.step(1)
            t = [o for o in g.objects(name="Notice") if o["id"] == text["id"]][0]["text"]
            if t["overflows"] or t["missingGlyphs"] or t["fontSize"] < t["minFontSize"]:
                out.append("%s %s does not fit: %r %s" % (where, key, value, t))
        return out

    def test_every_notice_fits_the_banner_in_every_language(self):
        problems, seen = [], 0
        for path in sorted(glob.glob(os.path.join(CONTENT, "Localization", "*.json"))):
            with open(path, encoding="utf-8") as f:
                texts = json.load(f)["texts"]
            code = os.path.basename(path)[:-5]
            notices = {k: v for k, v in texts.items() if k.startswith("SAVE_OFF_")}
            seen += len(notices)
            for size, insets in SCREENS:
                g = self.game(size, insets, code.lower(), cleanup=False)
                try:
                    problems += self.fit(g, notices, "%dx%d %s" % (size[0], size[1], code))
                finally:
                    g.quit()
        self.assertGreater(seen, 12 * 5)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))


if __name__ == "__main__":
    unittest.main()
