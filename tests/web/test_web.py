"""The browser build on a phone-sized touch screen in headless Chromium: home, a touch on
Play, the joystick, a win, the save across a reload, an offline start, and what the
screens show."""
import math
import os
import tempfile
import time
import unittest

from web_game import Browser, Server, WebGame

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
        self.assertEqual(b.eval("document.getElementById('canvas').width"), 390 * 3)
        self.assertEqual(b.eval("document.scrollingElement.scrollHeight <= innerHeight"), True)
        g.wait_state("Home")
        time.sleep(0.5)
        home = g.shot(os.path.join(SHOTS, "web_home.png"))
        self.assertEqual((home.width, home.height), (390 * 3, 844 * 3))
        self.assertTrue(colourful(home), "the home screen looks blank")

        s = g.start_playing()
        self.assertEqual(s["level"], 1)
        # Sound was unlocked by the touch.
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


class OldBrowser(unittest.TestCase):
    """A browser without the WebAssembly the game is built for is told so, and downloads
    nothing it cannot run."""

    def test_the_page_says_the_browser_is_too_old(self):
        with Server() as server, Browser() as b:
            b.send("Page.addScriptToEvaluateOnNewDocument",
                   source="WebAssembly.validate = function () { return false; };")
            b.send("Page.navigate", url=server.url + "index.html")
            b.wait_for("window.dinoforge && dinoforge.unsupported === true", 30)
            self.assertIn("too old", b.eval("document.getElementById('status').textContent"))
            loaded = b.eval("performance.getEntriesByType('resource').map(function (e) { return e.name; })")
            self.assertFalse([n for n in loaded if "dinoforge" in n], loaded)


if __name__ == "__main__":
    unittest.main(verbosity=2)
