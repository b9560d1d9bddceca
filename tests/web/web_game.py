"""The game in a phone-sized headless Chromium, seen through its page and driver: the
helpers the browser scenarios, kill trials and figures share."""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import png  # noqa: E402
from cdp import PHONE, Browser, Server  # noqa: E402,F401


def widget_centre(obj):
    """A widget's centre in canvas pixels, y up: its rectangle's (its position is its pivot,
    which a layout group may put on an edge)."""
    if "rect" in obj:
        r = obj["rect"]
        return r[0] + r[2] / 2, r[1] + r[3] / 2
    return obj["position"][0], obj["position"][1]


class WebGame:
    """A Browser on the served page with the driver on."""

    def __init__(self, browser, url, seed=7):
        self.b = browser
        self.url = url + "index.html?driver=1&ads=instant&seed=%d" % seed

    def open(self):
        self.b.open(self.url)
        return self

    def send(self, **cmd):
        return self.b.driver(**cmd)

    def state(self):
        return self.send(cmd="state")

    def wait_state(self, name, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            s = self.state()
            if s.get("state") == name:
                return s
            time.sleep(0.05)
        raise AssertionError("state %s not reached; last %s\n%s" % (name, self.state(), self.b.console()))

    def objects(self, **query):
        return self.send(cmd="objects", **query)["objects"]

    def prefs(self):
        return self.send(cmd="prefs")["prefs"]

    def canvas(self):
        """The canvas's pixels and its box on the page (CSS pixels)."""
        return self.b.eval("(function(){var c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
                           "return {width: c.width, height: c.height, left: r.left, top: r.top,"
                           " cssWidth: r.width, cssHeight: r.height};})()")

    def widget_css(self, name):
        """The centre of an active widget in CSS pixels from the top left (widgets stand in
        canvas pixels with y up)."""
        objs = [o for o in self.objects(name=name) if o["active"]]
        if not objs:
            raise AssertionError("no active widget %s" % name)
        x, y = widget_centre(objs[0])
        c = self.canvas()
        scale = c["width"] / c["cssWidth"]
        return c["left"] + x / scale, c["top"] + (c["height"] - y) / scale

    def touch_tap(self, name):
        x, y = self.widget_css(name)
        self.b.tap(x, y)

    def start_playing(self):
        """From home to a game, by real touches."""
        self.wait_state("Home")
        time.sleep(0.3)
        if any(o["active"] for o in self.objects(name="bNoThanks")):
            self.touch_tap("bNoThanks")
            time.sleep(0.8)
        self.touch_tap("bPlay")
        return self.wait_state("Playing")

    def player(self):
        players = [o for o in self.objects(component="Player") if o["active"]]
        if not players:
            raise AssertionError("no player")
        return players[0]

    def kill_all_enemies(self):
        for kind in ("EnemyDino", "Boss", "EnemyHuman"):
            for o in self.objects(component=kind):
                if o["active"]:
                    comp = "IADino" if kind == "EnemyDino" else kind
                    self.send(cmd="call", id=o["id"], component=comp, method="TakeDamage", args=[1e6])

    def win(self, timeout=180):
        """Kills the level's enemies until it is won (later levels send them in waves)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.kill_all_enemies()
            for _ in range(40):
                s = self.state()
                if s.get("state") == "Win":
                    return s
                time.sleep(0.1)
        raise AssertionError("no win; last %s\n%s" % (self.state(), self.b.console()))

    def wait_durable(self, timeout=10):
        return self.b.wait_for("dinoforge.isDurable() && dinoforge.saveWrites > 0", timeout, every=0.01)

    def shot(self, path):
        self.b.screenshot(path)
        return png.read(path)


def run_json(obj):
    print(json.dumps(obj), flush=True)
