"""The browser build in another language: a page whose browser prefers Japanese shows the
game in English until the Japanese glyphs have arrived, then in Japanese, never with a
character it cannot draw; the glyph file is kept by the service worker for offline starts."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_game import Browser, Server, WebGame  # noqa: E402

SHOTS = os.environ.get("DINO_WEB_SHOTS", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                      "build", "web", "shots"))
JAPANESE_PLAY = "\u30d7\u30ec\u30a4"


class Language(unittest.TestCase):
    def setUp(self):
        self.server = Server()
        self.browser = Browser(args=["--lang=ja-JP", "--accept-lang=ja-JP,ja"])
        self.game = WebGame(self.browser, self.server.url)

    def tearDown(self):
        self.browser.close()
        self.server.stop()

    def texts(self):
        return [o["text"] for o in self.game.objects(component="Text") if o["active"] and o.get("text")]

    def play_label(self):
        return [o["text"]["text"] for o in self.game.objects(name="Label")
                if o["active"] and o.get("text") and o["path"].endswith("bPlay/Label")][0]

    def test_the_browsers_language_once_its_glyphs_are_there(self):
        g, b = self.game, self.browser
        g.open()
        self.assertIn("ja", b.eval("navigator.languages.join(',')"))
        g.wait_state("Home")
        seen = set()
        deadline = time.time() + 30
        while time.time() < deadline:
            texts = self.texts()
            missing = [t["text"] for t in texts if t["missingGlyphs"]]
            self.assertEqual(missing, [], "texts drawn without their glyphs")
            seen.add(self.play_label())
            if JAPANESE_PLAY in seen:
                break
            time.sleep(0.05)
        self.assertIn(JAPANESE_PLAY, seen, b.console())
        self.assertLessEqual(seen, {"PLAY", JAPANESE_PLAY})
        os.makedirs(SHOTS, exist_ok=True)
        g.shot(os.path.join(SHOTS, "web_home_ja.png"))
        # Kept for starts without a network.
        b.wait_for("navigator.serviceWorker.controller !== null", 30)
        cached = b.eval("caches.keys().then(ks => Promise.all(ks.map(k => caches.open(k)"
                        ".then(c => c.match('fonts/JA-Regular.otf'))))).then(r => r.some(x => !!x))")
        if not cached:  # fetched before the worker took the page: the next start keeps it
            b.reload()
            g.wait_state("Home")
            b.wait_for("caches.keys().then(ks => Promise.all(ks.map(k => caches.open(k)"
                       ".then(c => c.match('fonts/JA-Regular.otf'))))).then(r => r.some(x => !!x))", 30)
        self.server.stop()
        b.reload()
        g.wait_state("Home")
        deadline = time.time() + 20
        while time.time() < deadline and self.play_label() != JAPANESE_PLAY:
            time.sleep(0.05)
        self.assertEqual(self.play_label(), JAPANESE_PLAY, "offline, the glyphs come from the cache")


if __name__ == "__main__":
    unittest.main()
