"""The browser build in WebKitGTK and Firefox ESR: each boots the game, plays level 1 to its
win with the mouse on Play and the driver for the fight, keeps the win across a reload, and
starts with no server (the service worker's copy). Each run prints its time."""
import json
import sys
import time
import unittest

from cdp import Server
from web_game import widget_centre
import engines

PAGE = "index.html?driver=1&ads=instant&seed=7"


class Game:
    """The game in one engine, through the page's driver."""

    def __init__(self, engine):
        self.e = engine

    def send(self, **cmd):
        return json.loads(self.e.eval("dinoforgeDriver(%s)" % json.dumps(json.dumps(cmd))))

    def wait_booted(self):
        self.e.wait_for("!!(window.dinoforge && (dinoforge.booted || dinoforge.bootFailed || dinoforge.unsupported))", 120)
        state = self.e.eval("[!!dinoforge.booted, document.getElementById('status') ? "
                            "document.getElementById('status').textContent : '']")
        if not state[0]:
            raise AssertionError("%s did not boot the game: %s" % (self.e.name, state[1]))

    def wait_state(self, name, timeout=60):
        deadline = time.time() + timeout
        s = {}
        while time.time() < deadline:
            s = self.send(cmd="state")
            if s.get("state") == name:
                return s
            time.sleep(0.1)
        raise AssertionError("%s: state %s not reached; last %s" % (self.e.name, name, s))

    def active(self, name):
        return [o for o in self.send(cmd="objects", name=name)["objects"] if o["active"]]

    def click_widget(self, name):
        """A real mouse click on the widget's centre (widgets stand in canvas pixels, y up)."""
        objs = self.active(name)
        if not objs:
            raise AssertionError("%s: no active widget %s" % (self.e.name, name))
        x, y = widget_centre(objs[0])
        c = self.e.eval("(function(){var c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
                        "return [c.width, c.height, r.left, r.top, r.width];})()")
        scale = c[0] / c[4]
        self.e.click(c[2] + x / scale, c[3] + (c[1] - y) / scale)

    def play_by_mouse(self):
        self.wait_state("Home")
        time.sleep(0.5)
        if self.active("bNoThanks"):
            self.click_widget("bNoThanks")
            time.sleep(0.8)
        for _ in range(3):
            self.click_widget("bPlay")
            deadline = time.time() + 10
            while time.time() < deadline:
                if self.send(cmd="state").get("state") == "Playing":
                    return
                time.sleep(0.2)
        raise AssertionError("%s: the click on Play did not start the level" % self.e.name)

    def win(self, timeout=120):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for kind in ("EnemyDino", "Boss", "EnemyHuman"):
                for o in self.send(cmd="objects", component=kind)["objects"]:
                    if o["active"]:
                        comp = "IADino" if kind == "EnemyDino" else kind
                        self.send(cmd="call", id=o["id"], component=comp, method="TakeDamage", args=[1e6])
            for _ in range(30):
                if self.send(cmd="state").get("state") == "Win":
                    return
                time.sleep(0.1)
        raise AssertionError("%s: no win" % self.e.name)

    def level(self):
        return self.send(cmd="prefs")["prefs"].get("LEVEL1", 1)


def scenario(test, name):
    start = time.time()
    with Server() as server, engines.ENGINES[name]() as e:
        g = Game(e)
        e.open(server.url + PAGE)
        g.wait_booted()
        booted = time.time() - start
        g.play_by_mouse()
        g.win()
        e.wait_for("dinoforge.isDurable() && dinoforge.saveWrites > 0", 20)
        test.assertEqual(g.level(), 2)

        e.reload()
        g.wait_booted()
        test.assertEqual(g.level(), 2)
        test.assertEqual(g.wait_state("Home")["level"], 2)

        # No server any more: the service worker starts the game from its copy.
        e.wait_for("navigator.serviceWorker.controller !== null", 30)
        e.wait_for("caches.keys().then(function (k) { return k.length > 0; })", 30)
        server.stop()
        e.reload()
        g.wait_booted()
        test.assertEqual(g.wait_state("Home")["level"], 2)
    print("%s: booted in %.1f s, the whole run %.1f s" % (name, booted, time.time() - start), file=sys.stderr)


@unittest.skipUnless("webkit" in engines.available(), "needs WebKitWebDriver, MiniBrowser and Xvfb (scripts/web)")
class WebKit(unittest.TestCase):
    def test_boot_play_win_reload_and_offline_start(self):
        scenario(self, "webkit")


@unittest.skipUnless("firefox" in engines.available(), "needs firefox-esr and Xvfb (scripts/web)")
class Firefox(unittest.TestCase):
    def test_boot_play_win_reload_and_offline_start(self):
        scenario(self, "firefox")


if __name__ == "__main__":
    unittest.main(verbosity=2)
