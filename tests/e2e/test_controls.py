"""The desktop keys, through the driver's key events: W A S D and the arrows steer the user's
dinosaur, Escape presses the back, close or decline button in view, Space and Shift cast the
two spells; a finger held still on the joystick keeps the dinosaur running."""
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from driver import Game  # noqa: E402

BINARY = os.environ.get("DINO_BINARY", "")


def key(g, name, phase):
    r = g.send(cmd="key", key=name, phase=phase)
    if not r["ok"]:
        raise AssertionError("key %s %s: %s" % (name, phase, r))


def hold(g, name, frames):
    key(g, name, "down")
    g.step(frames)
    key(g, name, "up")
    g.step(2)


def active(g, name):
    return any(o["active"] for o in g.objects(name=name))


class Keys(unittest.TestCase):
    def setUp(self):
        self.g = Game(BINARY)

    def tearDown(self):
        self.g.quit()

    def player_position(self):
        players = [o for o in self.g.objects(component="Player") if o["active"]]
        self.assertTrue(players)
        return players[0]["position"]

    def test_wasd_and_the_arrows_steer_the_dinosaur(self):
        g = self.g
        g.start_playing()
        g.step(30)
        moves = {}
        for name in ("W", "D", "S", "A", "Up", "Right", "Down", "Left"):
            before = self.player_position()
            hold(g, name, 60)
            after = self.player_position()
            moves[name] = (after[0] - before[0], after[2] - before[2])
            self.assertGreater(math.hypot(*moves[name]), 2.0, "%s did not move the dinosaur" % name)
            g.step(30)  # come to a stop
        # Opposite keys move opposite ways; a letter and its arrow move the same way.
        for a, b in (("W", "S"), ("A", "D"), ("Up", "Down"), ("Left", "Right")):
            self.assertLess(moves[a][0] * moves[b][0] + moves[a][1] * moves[b][1], 0, (a, b, moves))
        for a, b in (("W", "Up"), ("A", "Left"), ("S", "Down"), ("D", "Right")):
            self.assertGreater(moves[a][0] * moves[b][0] + moves[a][1] * moves[b][1], 0, (a, b, moves))
        # Once let go the dinosaur stops.
        g.step(40)
        still = self.player_position()
        g.step(30)
        self.assertLess(math.dist(still, self.player_position()), 0.3)

    def test_a_finger_held_still_keeps_the_dinosaur_running_until_it_lifts(self):
        self.g.quit()
        self.g = g = Game(BINARY, extra=["--width", "390", "--height", "844"])
        g.start_playing()
        g.step(30)
        where = self.player_position
        x, y = 195, 300
        self.assertTrue(g.send(cmd="touch", phase="down", x=x, y=y)["ok"])
        g.step(1)
        for _ in range(7):
            x += 10
            g.send(cmd="touch", phase="move", x=x, y=y)
            g.step(1)
        start = where()
        track = []
        for _ in range(6):
            g.step(20)
            track.append(math.dist(start, where()))
        # Each fifth of a second under a still finger covers ground again (25 m/s at most).
        steps = [b - a for a, b in zip([0] + track, track)]
        self.assertTrue(all(s > 1.0 for s in steps), ("the dinosaur stopped under the finger", steps))
        g.send(cmd="touch", phase="up", x=x, y=y)
        g.step(40)
        still = where()
        g.step(30)
        self.assertLess(math.dist(still, where()), 0.3, "the dinosaur ran on after the finger lifted")

    def test_escape_declines_the_offer_closes_the_settings_and_pauses_the_game(self):
        g = self.g
        g.send(cmd="prefs-set", key="LEVEL1", value=3)
        g.wait_state("Home")
        g.step(40)
        self.assertTrue(active(g, "bNoThanks"), "no bonus offer on level 3")
        hold(g, "Escape", 1)
        g.step(40)
        self.assertFalse(active(g, "bNoThanks"), "Escape left the bonus offer open")

        g.tap("bSetting")
        g.step(20)
        self.assertTrue(active(g, "Close"))
        hold(g, "Escape", 1)
        g.step(20)
        self.assertFalse(active(g, "Close"), "Escape left the settings open")
        # Nothing to go back from on the home screen: Escape changes nothing.
        hold(g, "Escape", 1)
        self.assertEqual(g.state()["state"], "Home")

        g.tap("bPlay")
        g.wait_state("Playing", max_frames=600)
        g.step(10)
        # In play Escape pauses, a second Escape resumes; leaving is the pause panel's choice.
        hold(g, "Escape", 1)
        g.step(5)
        self.assertEqual((g.state()["state"], g.state()["timeScale"]), ("Playing", 0))
        hold(g, "Escape", 1)
        g.step(5)
        self.assertEqual(g.state()["timeScale"], 1)
        hold(g, "Escape", 1)
        g.step(5)
        g.tap("bQuit")
        g.wait_state("Home", max_frames=300)

    def test_space_and_shift_cast_the_two_spells(self):
        g = self.g
        g.start_playing()
        g.step(10)
        buttons = {n: [o for o in g.objects(name=n) if o["active"]][0]["id"] for n in ("bSpell1", "bSpell2")}

        def cooling(name):
            return g.send(cmd="get", id=buttons[name], component="ButtonCooldown", field="_coolingDown")["value"]

        self.assertFalse(cooling("bSpell1") or cooling("bSpell2"))
        hold(g, "Space", 1)
        self.assertTrue(cooling("bSpell1"), "Space did not cast spell 1")
        self.assertFalse(cooling("bSpell2"))
        hold(g, "Left Shift", 1)
        self.assertTrue(cooling("bSpell2"), "Shift did not cast spell 2")

    def test_escape_declines_the_consent_dialog(self):
        g = self.g
        g.wait_state("Home")
        g.step(10)
        ads = g.objects(component="AdsManager")[0]["id"]
        g.send(cmd="call", id=ads, component="AdsManager", method="DisplayGDPR")
        g.step(5)
        self.assertTrue(active(g, "Decline"))
        hold(g, "Escape", 1)
        g.step(5)
        self.assertFalse(active(g, "Decline"), "Escape left the consent dialog open")

    def test_escape_closes_the_advertisement(self):
        g = Game(BINARY, extra=["--ads", "real"])
        try:
            g.wait_state("Home")
            g.step(200)  # the stand-in loads its placements
            ads = g.objects(component="AdsManager")[0]["id"]
            r = g.send(cmd="call", id=ads, component="AdsManager", method="ShowRewarded")
            self.assertTrue(r["ok"] and r["result"], r)
            g.step(5)
            self.assertTrue(active(g, "AdsPlaceholder"))
            hold(g, "Escape", 1)
            g.step(5)
            self.assertFalse(active(g, "AdsPlaceholder"), "Escape left the advertisement open")
        finally:
            g.quit()

    def test_bad_key_events_answer_errors(self):
        for cmd in ({"key": "NoSuchKey", "phase": "down"}, {"key": "W", "phase": "sideways"}, {"key": "W"}):
            r = self.g.send(cmd="key", **cmd)
            self.assertFalse(r["ok"], cmd)
            self.assertTrue(r["error"], cmd)


if __name__ == "__main__":
    unittest.main(verbosity=2)
