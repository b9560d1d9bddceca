"""Screenshot checks of the real game in a window (run under a virtual display): the home
screen with its assembly panel, the panel after stepping a part, and a level in play."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
W, H = 540, 1170


def near(c, target, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(c, target))


def overlap(a, b):
    """Whether two screen rectangles [x, y, w, h] share any area."""
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def looks_drawn(pixels):
    """A part drawn from its model is a figure with a dark outline; a letter badge is a white
    glyph on a flat fill without one."""
    n = max(1, len(pixels))
    white = sum(1 for p in pixels if min(p) > 225) / n
    outline = sum(1 for p in pixels if max(p) < 45) / n
    return white < 0.04 and outline > 0.03, "white %.3f, outline %.3f" % (white, outline)


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs a display (run under xvfb-run)")
class Screens(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dino_shots_")
        self.game = Game(BINARY, extra=["--width", str(W), "--height", str(H)], windowed=True)

    def tearDown(self):
        self.game.quit()
        shutil.rmtree(self.dir, ignore_errors=True)

    def shot(self, name):
        path = os.path.join(self.dir, name + ".png")
        r = self.game.send(cmd="screenshot", path=path)
        self.assertTrue(r["ok"], r)
        img = png.read(path)
        self.assertEqual((img.width, img.height), (W, H))
        return img

    def widget_centre(self, name):
        objs = [o for o in self.game.objects(name=name) if o["active"]]
        self.assertTrue(objs, "no active " + name)
        x, y = objs[0]["position"][0], objs[0]["position"][1]
        return x, H - y  # widgets stand in screen pixels with y up

    def share(self, img, box, test):
        pixels = list(img.region(*box))
        return sum(1 for p in pixels if test(p)) / max(1, len(pixels))

    def test_home_assembly_and_play(self):
        g = self.game
        g.wait_state("Home")
        g.step(30)
        home = self.shot("home")
        self.assertGreater(home.distinct_colours(), 12, "the home screen looks blank")
        # The play button: its green fills the area around its centre, with the white label on it.
        x, y = self.widget_centre("bPlay")
        box = (x - 100, y - 30, x + 100, y + 30)
        self.assertGreater(self.share(home, box, lambda p: near(p, (76, 184, 72))), 0.4)
        self.assertGreater(self.share(home, box, lambda p: min(p) > 215), 0.02)
        # The stand dinosaur stands in the middle of the screen: not just ground there.
        ground = home.pixel(W * 0.5, H * 0.5)
        centre = (W * 0.35, H * 0.45, W * 0.65, H * 0.75)
        self.assertGreater(self.share(home, centre, lambda p: not near(p, ground, 30)), 0.03)

        # The assembly panel answers its stepping buttons: the stand changes.
        steps = [o for o in g.objects(name="bNextBody") if o["active"]]
        self.assertTrue(steps, "no stepping button on the assembly panel")
        sx, sy = self.widget_pos(steps[0])
        self.assertTrue(g.send(cmd="tap", x=sx, y=sy)["ok"])
        g.step(20)
        stepped = self.shot("assembly")
        diff = sum(1 for a, b in zip(home.region(*centre), stepped.region(*centre)) if not near(a, b, 20))
        self.assertGreater(diff, 20, "stepping a part changed nothing on screen")

        g.tap("bPlay")
        g.wait_state("Playing", max_frames=300)
        g.step(90)
        play = self.shot("play")
        self.assertGreater(play.distinct_colours(), 12)
        # The kill counter and the spell buttons are on screen.
        # The counter's dark panel: well below the ground beside it (whatever the theme's ground).
        x, y = self.widget_centre("KillCounter")
        def median_beside(x0):
            beside = sorted(max(p) for p in play.region(x0, y - 20, x0 + 70, y + 20))
            return beside[len(beside) // 2]
        ground = max(median_beside(x - 200), median_beside(x + 130))  # a prop may stand on one side
        self.assertGreater(self.share(play, (x - 60, y - 20, x + 60, y + 20), lambda p: max(p) < ground - 60), 0.3)
        x, y = self.widget_centre("bSpell1")
        self.assertGreater(self.share(play, (x - 30, y - 30, x + 30, y + 30), lambda p: max(p) > 120), 0.3)

    def icon_box(self, name, half=28):
        x, y = self.widget_centre(name)
        return (x - half, y - half, x + half, y + half)

    def test_both_spells_cast_show_their_glowing_effects(self):
        # Every frame a sixtieth of a second however slowly the window draws: the picture
        # lands just after the slam strikes (0.6 s after its cast), while the bite still glows.
        self.game.quit()
        self.game = Game(BINARY, extra=["--width", str(W), "--height", str(H), "--fixed-step"], windowed=True)
        g = self.game
        g.wait_state("Home")
        g.step(10)
        if any(o["active"] for o in g.objects(name="bNoThanks")):
            g.tap("bNoThanks")
            g.step(40)
        g.tap("bPlay")
        g.wait_state("Playing", max_frames=600)
        start = g.step(60)["time"]
        g.tap("bSpell1")
        g.step(24)
        g.tap("bSpell2")
        self.assertAlmostEqual(g.step(18)["time"] - start, (24 + 18) / 60, delta=1e-4)
        img = self.shot("spells")
        sparks = self.share(img, (120, 350, 420, 800), lambda p: p[0] > 235 and p[1] > 215 and p[2] > 130)
        self.assertGreater(sparks, 0.004, "no glowing sparks around the dinosaur")

    def test_part_icons_show_the_parts_not_letters(self):
        g = self.game
        g.wait_state("Home")
        g.step(30)
        home = self.shot("icons")
        for name in ("OverviewHead", "OverviewTail"):
            drawn, why = looks_drawn(list(home.region(*self.icon_box(name), step=1)))
            self.assertTrue(drawn, name + " looks like a letter badge: " + why)
        # The win screen's next part is drawn from its model too.
        g.tap("bPlay")
        g.wait_state("Playing", max_frames=300)
        g.kill_all_enemies()
        g.wait_state("Win", max_frames=2000)
        g.step(60)
        win = self.shot("win")
        drawn, why = looks_drawn(list(win.region(*self.icon_box("Picture", 40), step=1)))
        self.assertTrue(drawn, "the next part's picture looks like a letter badge: " + why)

    def test_back_and_settings_buttons_show_their_icons(self):
        # Each shows a white symbol on a coloured badge, not a blank square of the old button grey.
        g = self.game
        g.wait_state("Home")
        g.step(30)
        self.assert_icon(self.shot("settings"), "bSetting")
        g.tap("bPlay")
        g.wait_state("Playing", max_frames=300)
        g.step(30)
        self.assert_icon(self.shot("back"), "bBack")

    def assert_icon(self, img, name):
        box = self.icon_box(name, 22)
        self.assertGreater(self.share(img, box, lambda p: min(p) > 215), 0.12, name + " shows no symbol")
        self.assertLess(self.share(img, box, lambda p: near(p, (90, 98, 112), 12)), 0.2, name + " is a grey square")

    # Widgets of the assembly screen that must each keep their own place.
    ASSEMBLY_WIDGETS = ("OverviewHead", "OverviewTail", "BossProgress",
                        "bSetting", "bPrevHead", "bNextHead", "CaptionHead", "bPrevBody", "bNextBody",
                        "bPrevTail", "bNextTail", "Stats", "bPlay")
    # The lock banners share one place: the banner of the part chosen last shows.
    LOCK_BANNERS = ("LockHead", "LockBody", "LockTail")

    def test_assembly_widgets_do_not_overlap_with_every_part_locked(self):
        for size in ((W, H), (390, 844)):
            with self.subTest(size=size):
                g = self.game if size == (W, H) else Game(BINARY, extra=["--width", str(size[0]), "--height",
                                                                         str(size[1])], windowed=True)
                try:
                    self.lock_every_slot(g)
                    rects = {}
                    for name in self.ASSEMBLY_WIDGETS:
                        live = [o for o in g.objects(name=name) if o["active"] and "rect" in o]
                        self.assertTrue(live, "no active " + name)
                        rects[name] = live[0]["rect"]
                    banners = {name: o["rect"] for name in self.LOCK_BANNERS for o in g.objects(name=name)
                               if o["active"] and "rect" in o}
                    self.assertTrue(banners, "no lock banner shows with every part locked")
                    rects.update(banners)
                    names = sorted(rects)
                    for i, a in enumerate(names):
                        for b in names[i + 1:]:
                            self.assertFalse(overlap(rects[a], rects[b]), "%s %s overlaps %s %s" % (a, rects[a], b, rects[b]))
                        x, y, w, h = rects[a]
                        self.assertTrue(x >= 0 and y >= 0 and x + w <= size[0] and y + h <= size[1], a + " leaves the screen")
                finally:
                    if g is not self.game:
                        g.quit()

    @staticmethod
    def lock_every_slot(g):
        """Steps every slot onto a part not unlocked yet, so a lock banner shows."""
        g.wait_state("Home")
        g.step(10)
        for c in g.objects(component="UICustomisation"):
            g.send(cmd="set", id=c["id"], component="UICustomisation", field="everythingUnlocked", value=True)
        for slot in ("Body", "Head", "Tail"):
            for _ in range(8):
                if any(o["active"] for o in g.objects(name="Lock" + slot)):
                    break
                g.tap("bNext" + slot)
                g.step(2)
        g.step(5)

    def widget_pos(self, obj):
        return obj["position"][0], H - obj["position"][1]


if __name__ == "__main__":
    unittest.main(verbosity=2)
