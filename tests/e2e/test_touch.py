"""Controls a thumb can use: the game is walked through its screens (the bonus offer, the
advertisement stand-in, home with every part switched, settings, the consent dialog, play, the
pause panel, win and lose) on small phones. Every control a press would act on must be at least
a fingertip wide and tall, and on a phone with a notch and a home bar every one of them (and the
kill counter) must lie inside the part of the screen they leave free."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402
from screens_walk import walk  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")
# The smallest finger target of the phone guides, in points (here one point is one pixel).
FINGER = 44
NOTCH = (47, 0, 34, 0)  # top, right, bottom, left
# Controls the walk must meet (so that each of them was measured): the bonus offer's, home's and
# the assembly's, every settings row, and those of play, pause and lose.
MET = ("bActivate", "bNoThanks", "bPlay", "bSetting", "bPrevHead", "bNextTail", "bUnlock",
       "SoundEffect", "SoundMusic", "Vibration", "Shake", "Lang", "DataPrivacy", "Version", "Close",
       "bBack", "bResume", "bQuit", "bRetry")


def controls(g):
    return [o for o in g.objects(component="Selectable") if o["active"] and o.get("interactable")]


def small(objects, where):
    return ["%s: %s is %.0fx%.0f" % (where, o["path"], o["rect"][2], o["rect"][3])
            for o in objects if min(o["rect"][2], o["rect"][3]) < FINGER - 0.5]


def outside(objects, size, insets, where):
    top, right, bottom, left = insets
    x0, y0, x1, y1 = left, bottom, size[0] - right, size[1] - top
    out = []
    for o in objects:
        x, y, w, h = o["rect"]
        if w >= size[0] - 0.5 and h >= size[1] - 0.5:
            continue  # a backdrop: a press anywhere around a panel closes it
        if x < x0 - 0.5 or y < y0 - 0.5 or x + w > x1 + 0.5 or y + h > y1 + 0.5:
            out.append("%s: %s at %s leaves the safe area" % (where, o["path"], [round(v) for v in o["rect"]]))
    return out


class Touch(unittest.TestCase):
    def game(self, size, extra=()):
        data = tempfile.mkdtemp(prefix="dino_touch_")
        self.addCleanup(shutil.rmtree, data, True)
        # A player on level 3 is offered a bonus on the home screen.
        g = Game(BINARY, data_dir=data)
        g.wait_state("Home")
        g.send(cmd="prefs-set", key="LEVEL1", value=3)
        g.quit()
        g = Game(BINARY, data_dir=data,
                 extra=["--ads", "real", "--width", str(size[0]), "--height", str(size[1])] + list(extra))
        self.addCleanup(g.quit)
        return g

    def test_every_control_is_a_finger_wide(self):
        for size in ((360, 640), (390, 844)):
            with self.subTest(size=size):
                g = self.game(size)
                problems, seen = [], set()

                def look(where):
                    found = controls(g)
                    seen.update(o["name"] for o in found)
                    problems.extend(small(found, where))
                walk(g, look)
                self.assertEqual(sorted(set(MET) - seen), [], "controls the walk did not meet")
                self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_controls_and_counter_stay_clear_of_the_notch_and_home_bar(self):
        size = (390, 844)
        notch = ["--safe-area", ",".join(map(str, NOTCH))]
        # The corner button moves down by the notch's height (so the layout did read it).
        corner = []
        for extra in ((), notch):
            g = self.game(size, extra)
            g.wait_state("Home")
            g.step(60)
            corner.append(g.objects(name="bSetting")[0]["rect"])
        self.assertAlmostEqual(corner[0][1] - corner[1][1], NOTCH[0], delta=1)
        g = self.game(size, notch)
        problems, seen = [], set()

        def look(where):
            found = controls(g) + [o for o in g.objects(name="KillCounter") if o["active"]]
            seen.update(o["name"] for o in found)
            problems.extend(outside(found, size, NOTCH, where))
        walk(g, look)
        self.assertEqual(sorted(set(MET) - seen), [], "controls the walk did not meet")
        self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_back_in_play_pauses_until_resumed_and_quit_goes_home(self):
        g = Game(BINARY)
        self.addCleanup(g.quit)
        g.start_playing()

        def fighters():
            return {o["id"]: o["position"] for o in g.objects(component="EnemyDino") if o["active"]}
        g.step(120)  # the enemies come for the player
        before = fighters()
        g.step(30)
        self.assertNotEqual(fighters(), before, "the enemies move while the game runs")
        g.tap("bBack")
        g.step(1)
        s = g.state()
        self.assertEqual((s["state"], s["timeScale"]), ("Playing", 0))
        self.assertTrue(g.objects(name="PausePanel")[0]["active"])
        frozen = fighters()
        g.step(120)
        self.assertEqual(fighters(), frozen, "nothing moves while paused")
        g.tap("bResume")
        g.step(30)
        self.assertEqual(g.state()["timeScale"], 1)
        self.assertFalse(g.objects(name="PausePanel")[0]["active"])
        self.assertNotEqual(fighters(), frozen, "the game goes on after resume")
        g.tap("bBack")
        g.step(1)
        g.tap("bQuit")
        g.wait_state("Home", max_frames=600)
        self.assertEqual(g.state()["timeScale"], 1)

    def test_a_malformed_safe_area_is_refused_with_the_form_it_wants(self):
        import subprocess
        for bad in ("47,0,34", "47,0,34,x", "-1,0,0,0", "1,2,3,4,5"):
            with self.subTest(bad=bad):
                r = subprocess.run([BINARY, "--headless", "--frames", "1", "--safe-area", bad],
                                   capture_output=True, text=True, timeout=60)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("TOP,RIGHT,BOTTOM,LEFT", r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main()
