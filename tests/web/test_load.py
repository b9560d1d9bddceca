"""The browser build's loading: a first visit through a slow link moves each byte once and
shows its progress from the first paint; a new build's first load runs that build, its
service worker keeps only what it checked, and drops only its own site's older caches."""
import json
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

from cdp import ROOT, SITE, Browser, Server, messages_js, speaking
from throttle import Link

sys.path.insert(0, os.path.join(ROOT, "web"))
import stage  # noqa: E402

BUILD = os.path.dirname(SITE)
# Resolves once the page's service worker has installed ("activated") or failed ("redundant").
WATCH_INSTALL = """
(function () {
  if (!navigator.serviceWorker) return;
  const register = navigator.serviceWorker.register.bind(navigator.serviceWorker);
  navigator.serviceWorker.register = function () {
    const p = register.apply(null, arguments);
    window.swInstall = p.then((r) => new Promise((done) => {
      const w = r.installing || r.waiting;
      if (!w) return done(r.active ? 'activated' : 'none');
      w.addEventListener('statechange', () => {
        if (w.state === 'activated' || w.state === 'redundant') done(w.state);
      });
    }));
    return p;
  };
  window.policyViolations = [];
  document.addEventListener('securitypolicyviolation', (e) => policyViolations.push(e.violatedDirective + ' ' + e.blockedURI));
})();
"""


def build_list(site):
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        page = f.read()
    start = page.index('id="dinoforge-build">') + len('id="dinoforge-build">')
    return json.loads(page[start:page.index("</script>", start)])


def kept_files(site):
    """The build's list in its service worker."""
    with open(os.path.join(site, "sw.js")) as f:
        text = f.read()
    start = text.index("const FILES = ") + len("const FILES = ")
    return json.loads(text[start:text.index(";", start)])


def first_load_kb(site):
    """What a first load needs: every file the service worker keeps, as gzip, and sw.js."""
    total = os.path.getsize(os.path.join(site, "sw.js.gz"))
    for name in kept_files(site):
        path = os.path.join(site, name)
        total += os.path.getsize(path + ".gz") if os.path.exists(path + ".gz") else os.path.getsize(path)
    return total / 1024.0


def cache_of(server_url, site):
    return "dinoforge %s %s" % (server_url, build_list(site)["version"])


def installed(b):
    b.wait_for("!!window.swInstall", 60)
    return b.eval("window.swInstall")


def watched_browser():
    b = Browser()
    b.send("Page.addScriptToEvaluateOnNewDocument", source=WATCH_INSTALL)
    return b


class FirstVisit(unittest.TestCase):
    def test_each_byte_moves_once_and_the_page_shows_the_download(self):
        total_mb = "%.1f MB" % (sum(f["gzip"] for f in build_list(SITE)["files"].values()) / 1048576)
        with Server() as server, Link(server.port, down_kbps=8000, rtt_ms=40, lifetime=300) as link, \
                watched_browser() as b:
            b.send("Page.navigate", url=link.url + "index.html")
            seen, art = [], None
            deadline = time.time() + 120
            while time.time() < deadline:
                s = b.eval("!window.dinoforgeLoader ? null : !document.getElementById('loading') ? 'gone' : "
                           "JSON.stringify({p: dinoforgeLoader.progress, "
                           "text: document.getElementById('loading-text').textContent, "
                           "percent: document.getElementById('loading-percent').textContent, "
                           "fill: document.getElementById('loading-fill').style.width, "
                           "art: document.getElementById('loading-art').naturalWidth, "
                           "name: document.getElementById('loading-name').textContent})")
                if s is None:
                    continue
                if s == "gone":
                    break
                s = json.loads(s)
                art = art or (s["art"], s["name"])
                seen.append(s)
                if s["p"]["phase"] != "download":
                    break
                time.sleep(0.1)
            self.assertEqual(art, (192, "Dinoforge"))
            downloads = [s for s in seen if s["p"]["phase"] == "download"]
            percents = [s["p"]["percent"] for s in downloads]
            self.assertEqual(percents, sorted(percents), "the bar went back")
            self.assertGreaterEqual(len({p for p in percents if 0 < p < 100}), 3, percents)
            middle = [s for s in downloads if 0 < s["p"]["percent"] < 100][0]
            self.assertIn("of " + total_mb, middle["text"])
            self.assertEqual(middle["percent"], "%d%%" % middle["p"]["percent"])
            self.assertAlmostEqual(float(middle["fill"].rstrip("%")), 100.0 * middle["p"]["bytes"] / middle["p"]["total"], 0)
            b.wait_booted(120)
            self.assertEqual(b.eval("dinoforgeLoader.progress.phase"), "starting")
            self.assertFalse(b.eval("!!document.getElementById('loading')"), "the loading screen stayed")
            self.assertEqual(installed(b), "activated")
            deadline, last = time.time() + 30, -1
            while link.bytes_moved != last and time.time() < deadline:
                last = link.bytes_moved
                time.sleep(1.0)
            moved, needed = link.bytes_moved / 1024.0, first_load_kb(SITE)
            self.assertLessEqual(moved, needed * 1.05, "a first visit moved %.0f KB for %.0f KB" % (moved, needed))
            self.assertEqual(b.eval("policyViolations"), [])


# Every text the loading screen shows, with its percent, as it changes (from its first).
WATCH_LOADING = """
window.loadingTexts = [];
new MutationObserver(function () {
  var text = document.getElementById('loading-text'), percent = document.getElementById('loading-percent');
  if (!text || !text.textContent) return;
  var last = loadingTexts[loadingTexts.length - 1], now = [text.textContent, percent.textContent];
  if (!last || last[0] !== now[0] || last[1] !== now[1]) loadingTexts.push(now);
}).observe(document, {subtree: true, childList: true, characterData: true});
"""


def pattern_of(text, number):
    """A regular expression for a text of the table whose places hold numbers."""
    return re.sub(r"\\\{\d+\\\}", number.replace("\\", "\\\\"), re.escape(text))


class LoadingTexts(unittest.TestCase):
    """The loading screen in the browser's language from its first text to the game's start,
    its numbers written as that language writes them; and the page's language as the game
    picks its own."""

    CASES = [  # browser language, table, html lang, decimal separator, a percent
        ("ja-JP", "JA", "ja", ".", r"\d+%"),
        ("de-DE", "DE", "de", ",", "\\d+\u00a0%"),
    ]

    def test_a_japanese_and_a_german_browser_see_their_language(self):
        table = messages_js()
        total = sum(f["gzip"] for f in build_list(SITE)["files"].values()) / 1048576
        for language, code, lang, separator, percent in self.CASES:
            with self.subTest(language), Server() as server, \
                    Link(server.port, down_kbps=8000, rtt_ms=40, lifetime=300) as link, Browser() as b:
                b.send("Page.addScriptToEvaluateOnNewDocument", source=speaking(language) + WATCH_LOADING)
                b.send("Page.navigate", url=link.url + "index.html")
                b.wait_booted(120)
                shown = b.eval("loadingTexts")
                texts = table[code]
                starting = shown.index([texts["WEB_STARTING"], ""])
                downloads = shown[:starting]
                self.assertTrue(downloads, shown)
                figure = r"\d+" + re.escape(separator) + r"\d"
                for text, share in downloads:
                    self.assertRegex(text, "^%s$" % pattern_of(texts["WEB_DOWNLOADING"], figure))
                    self.assertRegex(share, "^%s$" % percent)
                self.assertIn(("%.1f" % total).replace(".", separator), downloads[-1][0])
                self.assertEqual(b.eval("document.documentElement.lang"), lang)
        # A download that fails says so in the page's language.
        with Server() as server, Browser() as b:
            b.send("Network.enable")
            b.send("Network.setBlockedURLs", urls=["*/dinoforge.*.wasm*"])
            b.send("Page.addScriptToEvaluateOnNewDocument", source=speaking("de-DE"))
            b.send("Page.navigate", url=server.url + "index.html")
            b.wait_for("window.dinoforgeLoader && dinoforgeLoader.progress.phase === 'failed'", 60)
            self.assertEqual(b.eval("document.getElementById('loading-text').textContent"),
                             table["DE"]["WEB_DOWNLOAD_FAILED"])

    def test_the_page_picks_its_language_as_the_game_does(self):
        cases = [  # ?lang=, browser languages, the page's language
            ("", ["de-AT"], "DE"), ("", ["pt"], "PT-BR"), ("", ["zh-TW"], "ZH-HANS"), ("", ["tr_TR.UTF-8"], "TR"),
            ("", ["xx", "ko-KR"], "KO"), ("", ["xx"], "EN"), ("", [], "EN"), ("ja", ["fr-FR"], "JA"),
        ]
        with Server() as server, Browser() as b:
            for query, languages, code in cases:
                with self.subTest(query=query, languages=languages):
                    b.send("Page.navigate", url="about:blank")
                    b.send("Page.navigate", url=server.url + "index.html" + ("?lang=" + query if query else ""))
                    b.wait_for("!!window.dinoforgePage")
                    got = b.eval("Object.defineProperty(navigator, 'languages', {get: function () { return %s; },"
                                 " configurable: true}); dinoforgePage.language()" % json.dumps(languages))
                    self.assertEqual(got, code)


def publish(site, mark):
    """This build's site again, with a mark in the page and one in the game's code, as a
    later build would differ."""
    page = tempfile.mkdtemp(prefix="dino_page_")
    for name in ("index.html", "loader.js", "sw.js") + stage.PAGE_FILES:
        shutil.copy(os.path.join(ROOT, "web", name), page)
    path = os.path.join(page, "index.html")
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("<title>", '<meta name="mark" content="%s"><title>' % mark, 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    game = os.path.join(page, "dinoforge.js")
    shutil.copy(os.path.join(BUILD, "app", "web", "dinoforge.js"), game)
    with open(game, "a") as f:
        f.write("\nwindow.dinoforgeGameMark = '%s';\n" % mark)
    os.makedirs(site)
    shutil.copytree(os.path.join(SITE, "icons"), os.path.join(site, "icons"), ignore=shutil.ignore_patterns("*.gz"))
    shutil.copy(os.path.join(SITE, "manifest.webmanifest"), site)
    scripts = stage.copy_page_files(page, site, os.path.join(ROOT, "content"))
    stage.publish(site, page, {"dinoforge-data.js": os.path.join(BUILD, "stage", "dinoforge-data.js"),
                               "dinoforge.data": os.path.join(BUILD, "stage", "dinoforge.data"),
                               "dinoforge.js": game,
                               "dinoforge.wasm": os.path.join(BUILD, "app", "web", "dinoforge.wasm")}, scripts)
    shutil.rmtree(page)
    return site


def deploy(site, live):
    for name in os.listdir(live):
        path = os.path.join(live, name)
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    shutil.copytree(site, live, dirs_exist_ok=True)


MARKS = "[document.querySelector('meta[name=mark]').content, window.dinoforgeGameMark].join('/')"


class NewBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="dino_builds_")
        cls.v1 = publish(os.path.join(cls.tmp, "v1"), "v1")
        cls.v2 = publish(os.path.join(cls.tmp, "v2"), "v2")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.live = tempfile.mkdtemp(prefix="dino_live_")

    def tearDown(self):
        shutil.rmtree(self.live, ignore_errors=True)

    def test_the_first_load_after_a_deploy_runs_the_new_build(self):
        deploy(self.v1, self.live)
        with Server(self.live) as server, watched_browser() as b:
            b.open(server.url + "index.html")
            self.assertEqual(b.eval(MARKS), "v1/v1")
            self.assertEqual(installed(b), "activated")
            other = "dinoforge %sother/ 0123456789abcdef" % server.url
            b.eval("caches.open(%s).then(() => true)" % json.dumps(other))
            deploy(self.v2, self.live)
            b.reload()
            self.assertEqual(b.eval(MARKS), "v2/v2")
            # The new worker replaces the old one: its cache, the other site's, nothing else.
            keys = json.dumps(sorted([cache_of(server.url, self.v2), other]), separators=(",", ":"))
            b.wait_for("caches.keys().then((k) => JSON.stringify(k.sort()) === %s)" % json.dumps(keys), 60)
            b.wait_for("navigator.serviceWorker.controller && caches.open(%s).then((c) => c.keys())"
                       ".then((k) => k.length === %d)" % (json.dumps(cache_of(server.url, self.v2)),
                                                          len(kept_files(self.v2))), 60)
            server.stop()
            b.reload()
            self.assertEqual(b.eval(MARKS), "v2/v2")

    def test_the_install_mends_a_damaged_stored_file_and_refuses_a_missing_one(self):
        deploy(self.v1, self.live)
        os.remove(os.path.join(self.live, "icons", "icon-512.png"))
        wasm = build_list(self.v1)["files"]["dinoforge.wasm"]["url"]
        digest = ("caches.open(%s).then((c) => c.match(%s)).then((r) => r.arrayBuffer())"
                  ".then((b) => crypto.subtle.digest('SHA-256', b)).then((d) => Array.from(new Uint8Array(d),"
                  " (x) => x.toString(16).padStart(2, '0')).join('').slice(0, 16))")
        with Server(self.live) as server, watched_browser() as b:
            name = cache_of(server.url, self.v1)
            # A damaged copy where the page would keep the game's code.
            b.send("Page.navigate", url=server.url + "manifest.webmanifest")
            b.wait_for("document.readyState === 'complete'", 30)
            b.eval("caches.open(%s).then((c) => c.put(%s, new Response('damaged'))).then(() => true)"
                   % (json.dumps(name), json.dumps(server.url + wasm)))
            b.open(server.url + "index.html")
            # A file of the list the server does not have: no install, and nothing kept.
            self.assertEqual(installed(b), "redundant")
            self.assertNotIn(name, b.eval("caches.keys()"))
            shutil.copy(os.path.join(self.v1, "icons", "icon-512.png"), os.path.join(self.live, "icons"))
            b.eval("caches.open(%s).then((c) => c.put(%s, new Response('damaged'))).then(() => true)"
                   % (json.dumps(name), json.dumps(server.url + wasm)))
            b.reload()
            self.assertEqual(installed(b), "activated")
            self.assertEqual(b.eval(digest % (json.dumps(name), json.dumps(server.url + wasm))),
                             wasm.split(".")[1])

    def test_a_download_that_fails_says_so(self):
        deploy(self.v1, self.live)
        wasm = build_list(self.v1)["files"]["dinoforge.wasm"]["url"]
        for name in (wasm, wasm + ".gz"):
            os.remove(os.path.join(self.live, name))
        with Server(self.live) as server, watched_browser() as b:
            b.send("Page.navigate", url=server.url + "index.html")
            b.wait_for("window.dinoforgeLoader && dinoforgeLoader.progress.phase === 'failed'", 60)
            self.assertIn("reload", b.eval("document.getElementById('loading-text').textContent"))
            self.assertIsNone(b.eval("window.swInstall"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
