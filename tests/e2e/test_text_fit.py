"""Every text fits, in every language, on small phones: the game is walked through its screens
(screens_walk) laid out for screens of 390x844 and of 360x640, once per language, as a device set to
that language starts it. On each screen every shown text must lie inside its rectangle, at or above
its floor size (and no floor below a readable size), with a glyph for every character."""
import json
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
# Texts the walk must meet in every language (each was then checked): the bonus cards' names and
# what they do, the lock banner's reason, the stats' captions, every settings row's label, and the
# lose screen's level, kills, kept progress, tip and every-part line.
MET = ("BonusButton/Name", "BonusButton/Info", "LockHead/Caption", "LockTail/Caption", "Life/Caption",
       "SoundEffect/Label", "Vibration/Label", "Shake/Label", "Shake/State", "Lang/Label", "Lang/Caption",
       "DataPrivacy/Label", "Window/Version", "MenuLose/Level", "MenuLose/Card/KillsLabel", "Card/Progress/Kept",
       "MenuLose/Card/Tip", "Card/AllUnlocked", "TipBadge/Label")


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
    def game(self, lang, size, level=3):
        data = tempfile.mkdtemp(prefix="dino_texts_")
        self.addCleanup(shutil.rmtree, data, True)
        locale = ["--locale", lang.lower()]
        # A player on level 3 is offered a bonus on the home screen.
        g = Game(BINARY, data_dir=data, extra=locale)
        g.wait_state("Home")
        g.send(cmd="prefs-set", key="LEVEL1", value=level)
        g.quit()
        g = Game(BINARY, data_dir=data,
                 extra=locale + ["--ads", "real", "--width", str(size[0]), "--height", str(size[1])])
        self.addCleanup(g.quit)
        return g

    def check(self, g, where, problems, seen=None):
        texts = g.objects(component="Text")
        problems += text_problems(texts, where)
        if seen is not None:
            seen.update(o["path"] for o in texts if o["active"] and o.get("text") and o["text"]["text"])

    def shown(self, g, name):
        return any(o["active"] for o in g.objects(name=name))

    def walk(self, lang, size):
        g = self.game(lang, size)
        where = "%s %dx%d " % (lang, size[0], size[1])
        problems, seen = [], set()

        def look(screen):
            self.check(g, where + screen, problems, seen)
            if screen == "lose":
                self.lose_forms(g, where, problems, seen)
        walk(g, look)
        problems += ["%s: no shown text ends with %s" % (where, tail)
                     for tail in MET if not any(path.endswith(tail) for path in seen)]
        return problems

    def lose_forms(self, g, where, problems, seen):
        """The lose screen shows one tip of several, and in place of the next part's bar a line
        for a player who has every part: each of them is laid out and checked here."""
        summary = g.objects(component="LoseSummary")[0]
        call = lambda method, args=(): g.send(cmd="call", id=summary["id"], component="LoseSummary",
                                              method=method, args=list(args))["result"]
        for tip in call("GetSummary")["tips"]:
            self.assertTrue(call("ShowTip", [tip]))
            g.step(1)
            self.check(g, where + "lose tip " + tip, problems, seen)
        card = {o["path"].split("/")[-1]: o for o in g.objects(name="Progress") + g.objects(name="AllUnlocked")
                if "/MenuLose/" in o["path"]}
        g.send(cmd="active", id=card["Progress"]["id"], value=False)
        g.send(cmd="active", id=card["AllUnlocked"]["id"], value=True)
        g.step(1)
        self.check(g, where + "lose with every part", problems, seen)

    def win_at(self, lang, size, level):
        """The win screen's other forms: a part half unlocked (level 2: unlock now, next) and a
        doubly locked one (level 5: claim with an advertisement, then no thanks)."""
        g = self.game(lang, size, level)
        where = "%s %dx%d win at level %d" % (lang, size[0], size[1], level)
        problems = []
        g.wait_state("Home")
        g.step(30)
        if self.shown(g, "bNoThanks"):
            g.tap("bNoThanks")
            g.step(40)
        g.tap("bPlay")
        g.wait_state("Playing", max_frames=600)
        g.step(30)
        g.kill_all_enemies()
        g.wait_state("Win", max_frames=2000)
        for _ in range(6):
            g.step(60)
            self.check(g, where, problems)
        return problems

    def test_every_text_fits_in_every_language(self):
        problems = []
        for lang in languages():
            for size in SIZES:
                with self.subTest(lang=lang, size=size):
                    problems += self.walk(lang, size)
                    for level in (2, 5):
                        problems += self.win_at(lang, size, level)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))


class LanguageAtStart(unittest.TestCase):
    """The first launch speaks the device's language (English when the game has none of the
    device's); a language chosen in the settings is stored and wins over the device's."""

    def play_label(self, data, locale):
        g = Game(BINARY, data_dir=data, extra=["--locale", locale])
        try:
            g.wait_state("Home")
            g.step(5)
            return g, [o["text"]["text"] for o in g.objects(name="Label")
                       if o["active"] and o.get("text") and o["path"].endswith("bPlay/Label")][0]
        except Exception:
            g.quit()
            raise

    def test_device_language_then_the_stored_choice(self):
        data = tempfile.mkdtemp(prefix="dino_lang_")
        self.addCleanup(shutil.rmtree, data, True)
        for locale, expected in (("de-AT,en", "SPIELEN"), ("nl-NL,sv", "PLAY"), ("ja-JP", "\u30d7\u30ec\u30a4")):
            g, label = self.play_label(data, locale)
            g.quit()
            self.assertEqual(label, expected, locale)
        g = Game(BINARY, data_dir=data)
        prefs = g.send(cmd="prefs")["prefs"]
        g.quit()
        self.assertNotIn("LANGUAGE1", prefs, "the device's language is not stored as a choice")
        # The player presses the language button: the choice is stored and wins from then on.
        g, _ = self.play_label(data, "de-DE")
        g.tap("bSetting")
        g.step(10)
        g.tap("Lang")
        g.step(5)
        chosen = g.send(cmd="prefs")["prefs"]["LANGUAGE1"]
        g.quit()
        self.assertNotEqual(chosen, "DE")
        with open(os.path.join(CONTENT, "Localization", chosen + ".json"), encoding="utf-8") as f:
            play = json.load(f)["texts"]["PLAY"]
        g, label = self.play_label(data, "de-DE")
        g.quit()
        self.assertEqual(label, play)


if __name__ == "__main__":
    unittest.main()
