"""The browser build on a phone-sized touch screen in headless Chromium: home, a touch on
Play, the joystick, a win, the save across a reload, an offline start, and what the
screens show."""
import json
import math
import os
import re
import tempfile
import time
import unittest

from web_game import PHONE, Browser, Server, WebGame
from cdp import ROOT, messages_js, speaking

SHOTS = os.environ.get("DINO_WEB_SHOTS") or tempfile.mkdtemp(prefix="dino_web_shots_")


def colourful(img, minimum=12):
    return img.distinct_colours() >= minimum


class PhonePlay(unittest.TestCase):
    def setUp(self):
        self.server = Server()
        self.browser = Browser()
        self.game = WebGame(self.browser, self.server.url).open()

    def tearDown(self):
        self.browser.close()
        self.server.stop()

    def test_touch_play_steer_win_reload_and_offline_start(self):
        g, b = self.game, self.browser
        # A ratio-3 phone gets a canvas of two pixels a point (the cap), well under 1.4 Mpix.
        self.assertEqual((g.canvas()["width"], g.canvas()["height"]), (390 * 2, 844 * 2))
        self.assertEqual(b.eval("document.scrollingElement.scrollHeight <= innerHeight"), True)
        g.wait_state("Home")
        time.sleep(0.5)
        home = g.shot(os.path.join(SHOTS, "web_home.png"))
        self.assertEqual((home.width, home.height), (390 * 3, 844 * 3))
        self.assertTrue(colourful(home), "the home screen looks blank")

        s = g.start_playing()
        self.assertEqual(s["level"], 1)
        # Sound started with the touch.
        audio = b.eval("dinoforge.audioState()")
        self.assertTrue(audio and all(state == "running" for state in audio), audio)

        # The floating joystick: press low on the screen, drag up, hold.
        before = g.player()["position"]
        x, y = 195, 620
        b.touch("touchStart", [(x, y)])
        for i in range(1, 11):
            b.touch("touchMove", [(x, y - 8 * i)])
            time.sleep(0.03)
        time.sleep(1.2)
        after = g.player()["position"]
        b.touch("touchEnd", [])
        moved = math.dist((before[0], before[2]), (after[0], after[2]))
        self.assertGreater(moved, 1.0, "the dinosaur did not follow the joystick: %s -> %s" % (before, after))
        play = g.shot(os.path.join(SHOTS, "web_play.png"))
        self.assertTrue(colourful(play), "the play screen looks blank")

        g.win()
        g.wait_durable()
        self.assertEqual(g.prefs().get("LEVEL1"), 2)

        b.reload()
        self.assertEqual(g.prefs().get("LEVEL1"), 2)
        self.assertEqual(g.wait_state("Home")["level"], 2)

        # No server any more: the service worker starts the game from its cache.
        b.wait_for("navigator.serviceWorker.controller !== null", 30)
        self.server.stop()
        b.reload()
        self.assertEqual(g.wait_state("Home")["level"], 2)

    def test_hidden_page_pauses_and_shown_page_resumes(self):
        g, b = self.game, self.browser
        g.wait_state("Home")
        b.eval("Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
               "document.dispatchEvent(new Event('visibilitychange')); true")
        time.sleep(0.3)  # a frame already under way ends
        paused_at = b.eval("dinoforge.frame()")
        time.sleep(1.0)
        self.assertEqual(b.eval("dinoforge.frame()"), paused_at, "frames ran while the page was hidden")
        self.assertTrue(all(state != "running" for state in b.eval("dinoforge.audioState()")))
        b.eval("Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});"
               "document.dispatchEvent(new Event('visibilitychange')); true")
        b.wait_for("dinoforge.frame() > %d" % paused_at, 20)


def tap_until(g, name, state_check, tries=3):
    """Taps a widget by touch until `state_check()` holds (a panel may take a frame to open)."""
    for _ in range(tries):
        g.touch_tap(name)
        deadline = time.time() + 3
        while time.time() < deadline:
            if state_check():
                return True
            time.sleep(0.1)
    return False


def active(g, name):
    return any(o["active"] for o in g.objects(name=name))


class Display(unittest.TestCase):
    """The canvas's pixels: two a point by default on a three-a-point phone, the screen's own
    with "high quality" (kept in the save), and fewer for the 3D scene when frames run long."""

    def test_density_cap_high_quality_and_dynamic_resolution(self):
        with Server() as server, Browser() as b:
            g = WebGame(b, server.url).open()
            g.wait_state("Home")
            d = g.state()["display"]
            self.assertEqual((d["width"], d["height"]), (780, 1688))
            self.assertEqual((g.canvas()["width"], g.canvas()["height"]), (780, 1688))
            self.assertLessEqual(d["megapixels"], 1.4)
            self.assertEqual(d["pixelRatio"], 2)
            self.assertTrue(d["highQualityOffered"])
            # Frames of several times the budget (a slow CPU drawing with SwiftShader): the
            # scene steps down, never below one pixel a point; the UI keeps the full canvas.
            b.send("Emulation.setCPUThrottlingRate", rate=3)
            deadline = time.time() + 30
            while time.time() < deadline and g.state()["display"]["sceneWidth"] >= 780:
                time.sleep(0.5)
            b.send("Emulation.setCPUThrottlingRate", rate=1)
            d = g.state()["display"]
            self.assertLess(d["sceneWidth"], 780, d)
            self.assertGreaterEqual(d["sceneWidth"], 390)
            self.assertEqual(d["width"], 780)
            self.assertAlmostEqual(d["sceneWidth"] / d["sceneHeight"], 780 / 1688, places=2)

            # "High quality" in the settings, by touch: the screen's full three pixels a point.
            self.assertTrue(tap_until(g, "bSetting", lambda: active(g, "HighQuality")))
            g.touch_tap("HighQuality")
            b.wait_for("document.getElementById('canvas').width === 1170", 10)
            self.assertEqual(g.prefs().get("HIGH_QUALITY1"), 1)
            self.assertEqual(g.state()["display"]["height"], 2532)
            g.shot(os.path.join(SHOTS, "web_settings_high_quality.png"))
            g.wait_durable()
            b.reload()
            g.wait_state("Home")
            b.wait_for("document.getElementById('canvas').width === 1170", 10)
            self.assertTrue(tap_until(g, "bSetting", lambda: active(g, "HighQuality")))
            g.touch_tap("HighQuality")
            b.wait_for("document.getElementById('canvas').width === 780", 10)
            self.assertEqual(g.prefs().get("HIGH_QUALITY1"), 0)

    def test_no_high_quality_choice_where_there_is_no_cap_to_lift(self):
        with Server() as server, Browser(metrics=dict(PHONE, deviceScaleFactor=2)) as b:
            g = WebGame(b, server.url).open()
            g.wait_state("Home")
            self.assertFalse(g.state()["display"]["highQualityOffered"])
            self.assertTrue(tap_until(g, "bSetting", lambda: active(g, "DataPrivacy")))
            self.assertFalse(active(g, "HighQuality"))


class QuietStartAndPrivacy(unittest.TestCase):
    """Nothing sounds, and the browser warns about nothing, before the first touch; the
    consent dialog's answer opens the site's own privacy page."""

    def test_sound_waits_for_the_touch_and_privacy_opens_the_sites_page(self):
        with Server() as server, Browser() as b:
            b.send("Log.enable")
            g = WebGame(b, server.url).open()
            g.wait_state("Home")
            time.sleep(3)  # the home screen's music and sounds would be tried by now
            self.assertEqual(b.eval("dinoforge.audioState()"), [], "a sound device before any touch")
            self.assertEqual(b.log_entries(), [])
            self.assertTrue(tap_until(g, "bSetting", lambda: active(g, "DataPrivacy")))
            audio = b.eval("dinoforge.audioState()")
            self.assertEqual(audio, ["running"])
            time.sleep(1)
            self.assertEqual([t for t in b.log_entries() if "AudioContext" in t], [])

            self.assertTrue(tap_until(g, "DataPrivacy", lambda: active(g, "Accept")))
            g.touch_tap("Accept")
            b.wait_for("dinoforge.openedUrl === 'privacy.html'", 10)
            b.wait_for("dinoforge.sheetTitle === 'Dinoforge: privacy'", 20)
            sheet = "document.getElementById('sheet-body')"
            self.assertIn("Nothing you do in the game is sent anywhere", b.eval("%s.textContent" % sheet))
            self.assertEqual(b.eval("document.getElementById('sheet-close').textContent"), "Close")
            self.assertTrue(b.eval("dinoforge.paused"))
            b.screenshot(os.path.join(SHOTS, "web_privacy.png"))
            # Back to the game, which waited under the page.
            b.eval("document.getElementById('back').click(); true")
            b.wait_for("!document.getElementById('sheet').classList.contains('shown')", 10)
            self.assertFalse(b.eval("dinoforge.paused"))
            frame = b.eval("dinoforge.frame()")
            b.wait_for("dinoforge.frame() > %d" % frame, 20)
            self.assertEqual(g.state()["state"], "Home")

    def test_the_privacy_page_speaks_the_games_language(self):
        """Shown over the game, the privacy page's title, headings, paragraphs and way back are
        the game's texts in its language, each in its place."""
        with open(os.path.join(ROOT, "web", "privacy.html"), encoding="utf-8") as f:
            keys = re.findall(r'<(?!title)\w+[^>]* data-key="(\w+)"', f.read())
        self.assertEqual(sorted(keys + ["WEB_PRIVACY_TITLE"]),
                         sorted(k for k in localization("EN") if k.startswith("WEB_PRIVACY_")))
        for browser, code in (("ja-JP", "JA"), ("de-DE", "DE")):
            texts = localization(code)
            with self.subTest(code), Server() as server, Browser() as b:
                b.send("Page.addScriptToEvaluateOnNewDocument", source=speaking(browser))
                g = WebGame(b, server.url).open()
                g.wait_state("Home")
                # Japanese waits for its glyphs before the game speaks it.
                b.wait_for("dinoforgePage.text('CLOSE') === %s" % json.dumps(texts["CLOSE"]), 30)
                self.assertTrue(tap_until(g, "bSetting", lambda: active(g, "DataPrivacy")))
                self.assertTrue(tap_until(g, "DataPrivacy", lambda: active(g, "Accept")))
                g.touch_tap("Accept")
                b.wait_for("dinoforge.openedUrl === 'privacy.html'", 10)
                b.wait_for("typeof dinoforge.sheetTitle === 'string'", 20)
                self.assertEqual(b.eval("dinoforge.sheetTitle"), texts["WEB_PRIVACY_TITLE"])
                shown = b.eval("Array.from(document.querySelectorAll('#sheet-body [data-key]'),"
                               " e => [e.dataset.key, e.textContent])")
                self.assertEqual(shown, [[k, texts[k]] for k in keys])
                self.assertEqual(b.eval("document.getElementById('sheet-close').textContent"), texts["CLOSE"])
                # However long a language's heading, the close button never covers it.
                self.assertGreaterEqual(b.eval("document.querySelector('#sheet h1').getBoundingClientRect().top"),
                                        b.eval("document.getElementById('sheet-close').getBoundingClientRect().bottom"))
                b.screenshot(os.path.join(SHOTS, "web_privacy_%s.png" % code))
                b.eval("document.getElementById('back').click(); true")
                b.wait_for("!document.getElementById('sheet').classList.contains('shown')", 10)


def localization(code):
    with open(os.path.join(ROOT, "content", "Localization", code + ".json"), encoding="utf-8") as f:
        return json.load(f)["texts"]


class Landscape(unittest.TestCase):
    """A phone turned on its side is asked, in the player's language, to turn back, with the
    game paused under the request; a wide window that is tall enough shows a portrait column."""

    def test_a_phone_on_its_side_asks_to_turn_back_with_the_game_paused(self):
        with Server() as server, Browser() as b:
            g = WebGame(b, server.url).open()
            g.wait_state("Home")
            self.assertEqual(b.eval("dinoforge.layout"), "fill")
            # The player picks French in the settings (the browser speaks English): each press
            # goes to the next language, French among the first few.
            self.assertTrue(tap_until(g, "bSetting", lambda: active(g, "Lang")))
            self.assertTrue(tap_until(g, "Lang", lambda: g.prefs().get("LANGUAGE1") == "FR", tries=12))
            self.assertEqual(b.eval("dinoforge.audioState()"), ["running"])

            b.set_metrics(width=844, height=390)
            b.wait_for("dinoforge.layout === 'turn'", 10)
            self.assertEqual(b.eval("getComputedStyle(document.getElementById('turn')).display"), "flex")
            self.assertEqual(b.eval("document.getElementById('turn-text').textContent"),
                             localization("FR")["WEB_TURN_UPRIGHT"])
            self.assertTrue(b.eval("dinoforge.paused"))
            time.sleep(0.3)
            frame = b.eval("dinoforge.frame()")
            time.sleep(1.0)
            self.assertEqual(b.eval("dinoforge.frame()"), frame, "the game ran under the overlay")
            self.assertNotIn("running", b.eval("dinoforge.audioState()"))
            b.screenshot(os.path.join(SHOTS, "web_landscape_turn.png"))

            b.set_metrics(width=390, height=844)
            b.wait_for("dinoforge.layout === 'fill'", 10)
            self.assertEqual(b.eval("getComputedStyle(document.getElementById('turn')).display"), "none")
            b.wait_for("dinoforge.frame() > %d" % frame, 20)
            b.wait_for("dinoforge.audioState()[0] === 'running'", 10)
            self.assertEqual((g.canvas()["width"], g.canvas()["height"]), (780, 1688))

    def test_a_game_opened_on_its_side_waits_to_be_turned(self):
        with Server() as server, Browser(metrics=dict(PHONE, width=844, height=390)) as b:
            g = WebGame(b, server.url).open()
            self.assertEqual(b.eval("dinoforge.layout"), "turn")
            self.assertEqual(b.eval("document.getElementById('turn-text').textContent"),
                             localization("EN")["WEB_TURN_UPRIGHT"])
            time.sleep(0.5)
            frame = b.eval("dinoforge.frame()")
            time.sleep(1.0)
            self.assertEqual(b.eval("dinoforge.frame()"), frame, "the game ran under the overlay")
            b.set_metrics(width=390, height=844)
            b.wait_for("dinoforge.frame() > %d" % frame, 20)
            g.wait_state("Home")

    def test_a_wide_window_plays_in_a_portrait_column(self):
        desktop = {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False}
        with Server() as server, Browser(metrics=desktop) as b:
            g = WebGame(b, server.url).open()
            g.wait_state("Home")
            self.assertEqual(b.eval("dinoforge.layout"), "column")
            c = g.canvas()
            self.assertEqual((c["cssWidth"], c["cssHeight"]), (405, 720))
            self.assertEqual(c["left"], (1280 - 405) // 2)
            self.assertEqual((c["width"], c["height"]), (405, 720))
            self.assertFalse(b.eval("dinoforge.paused"))
            g.start_playing()  # by touches inside the column
            b.screenshot(os.path.join(SHOTS, "web_landscape_column.png"))


class Vibration(unittest.TestCase):
    """The haptics patterns reach navigator.vibrate where the browser has it; where it has
    not (iPhone browsers), nothing happens and nothing breaks."""

    RECORD = ("window.vibrations = [];(function () { var v = navigator.vibrate && navigator.vibrate.bind(navigator);"
              "if (v) navigator.vibrate = function (p) { vibrations.push(p); return v(p); }; })();")
    NONE = "delete Navigator.prototype.vibrate; window.vibrations = [];"

    def test_the_vibration_switch_through_the_browser(self):
        light = 20  # the light impact's one pulse, in ms
        for name, script, expected in (("navigator.vibrate", self.RECORD, [light]), ("none", self.NONE, [])):
            with self.subTest(name), Server() as server, Browser() as b:
                b.send("Page.addScriptToEvaluateOnNewDocument", source=script)
                g = WebGame(b, server.url).open()
                g.wait_state("Home")
                self.assertTrue(tap_until(g, "bSetting", lambda: active(g, "Vibration")))
                g.touch_tap("Vibration")  # off: nothing to feel
                b.wait_for("dinoforge.frame() > %d" % (b.eval("dinoforge.frame()") + 3), 10)
                self.assertEqual(g.prefs().get("VIBRATION1"), 0)
                self.assertEqual(b.eval("vibrations"), [])
                g.touch_tap("Vibration")  # on again: a light impact
                b.wait_for("dinoforge.frame() > %d" % (b.eval("dinoforge.frame()") + 3), 10)
                self.assertEqual(g.prefs().get("VIBRATION1"), 1)
                self.assertEqual(b.eval("vibrations"), expected)
                self.assertNotIn("exception:", b.console())


class BrokenSave(unittest.TestCase):
    def test_a_damaged_stored_save_is_kept_aside_and_the_game_boots(self):
        with Server() as server, Browser() as b:
            g = WebGame(b, server.url).open()
            g.wait_state("Home")
            # Damage the stored file the way a cut write would, then let it reach IndexedDB.
            b.eval("(function(){var FS = Module.FS;"
                   "FS.writeFile('/save/prefs.db', 'this is no database, it is garbage'.repeat(40));"
                   "try { FS.unlink('/save/prefs.db-wal'); } catch (e) {} return true; })()")
            g.wait_durable()
            b.reload()
            g.wait_state("Home")
            names = b.eval("Module.FS.readdir('/save')")
            aside = [n for n in names if n.startswith("prefs.db") and n not in ("prefs.db", "prefs.db-wal", "prefs.db-shm")]
            self.assertTrue(aside, "the damaged file was not kept aside: %s" % names)
            self.assertTrue(any("garbage" in b.eval("Module.FS.readFile('/save/%s', {encoding: 'utf8'})" % n)
                                for n in aside))


class UnsupportedBrowser(unittest.TestCase):
    """A browser that cannot run the game is told why and what to do, in its language, and
    downloads nothing it cannot run."""

    NO_WASM = "WebAssembly.validate = function () { return false; };"
    NO_WEBGL2 = ("(function(){var get = HTMLCanvasElement.prototype.getContext;"
                 "HTMLCanvasElement.prototype.getContext = function (kind) {"
                 "return kind === 'webgl2' ? null : get.apply(this, arguments); };})();")

    def test_each_lack_is_named_with_what_to_do(self):
        table = messages_js()
        cases = [
            ("too old", self.NO_WASM, "en-GB", "webassembly", table["EN"]["WEB_TOO_OLD"], "Update it"),
            ("no WebGL 2", self.NO_WEBGL2, "en-US", "webgl2", table["EN"]["WEB_NO_WEBGL"], "hardware acceleration"),
            ("no WebGL 2, French", self.NO_WEBGL2, "fr-FR", "webgl2", table["FR"]["WEB_NO_WEBGL"], "accélération matérielle"),
            ("a language the page lacks", self.NO_WEBGL2, "xx", "webgl2", table["EN"]["WEB_NO_WEBGL"], "WebGL 2"),
        ]
        with Server() as server, Browser() as b:
            for name, lack, language, reason, expected, advice in cases:
                with self.subTest(name):
                    b.send("Page.navigate", url="about:blank")
                    script = b.send("Page.addScriptToEvaluateOnNewDocument", source=lack + speaking(language))
                    try:
                        b.send("Page.navigate", url=server.url + "index.html")
                        b.wait_for("window.dinoforge && dinoforge.unsupported === '%s'" % reason, 30)
                        shown = b.eval("document.getElementById('status').textContent")
                        self.assertEqual(shown, expected)
                        self.assertIn(advice, shown)
                        loaded = b.eval("performance.getEntriesByType('resource').map(function (e) { return e.name; })")
                        self.assertFalse([n for n in loaded if "/dinoforge" in n], loaded)
                        b.screenshot(os.path.join(SHOTS, "web_unsupported_%s_%s.png" % (reason, language)))
                    finally:
                        b.send("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])
            # WebGL 2 there for the page's check but not for the game's own canvas: the game
            # loads, cannot start, and says so.
            b.send("Page.addScriptToEvaluateOnNewDocument", source=self.NO_WEBGL2.replace(
                "kind === 'webgl2'", "kind === 'webgl2' && this.id === 'canvas'"))
            b.send("Page.navigate", url=server.url + "index.html")
            b.wait_for("window.dinoforge && dinoforge.bootFailed === true", 60)
            self.assertEqual(b.eval("document.getElementById('status').textContent"), table["EN"]["WEB_START_FAILED"])


class PageTexts(unittest.TestCase):
    def test_the_pages_table_says_what_the_game_says(self):
        """The page's table holds the game's own page texts, in every language of the game."""
        folder = os.path.join(ROOT, "content", "Localization")
        codes = sorted(n[:-5] for n in os.listdir(folder) if n.endswith(".json"))
        table = messages_js()
        self.assertEqual(sorted(table), codes)
        for code in codes:
            game = {k: v for k, v in localization(code).items() if k.startswith("WEB_")}
            self.assertIn("WEB_DOWNLOADING", game, code)
            self.assertEqual(table[code], game, code)


if __name__ == "__main__":
    unittest.main(verbosity=2)
