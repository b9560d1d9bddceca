"""Headless Chromium driven over the DevTools protocol, and the site's static server, for
the browser build's tests and figures. Everything listens on 127.0.0.1; every process
started here is ended by the object that started it (with its whole process group)."""
import base64
import itertools
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = os.environ.get("DINO_WEB_SITE", os.path.join(ROOT, "build", "web", "site"))
CHROMIUM = os.environ.get("DINO_CHROMIUM", shutil.which("chromium") or "/usr/bin/chromium")
# A phone: 390 x 844 CSS pixels at three device pixels each, with touch.
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}


try:
    import ctypes
    _PRCTL = ctypes.CDLL(None, use_errno=True).prctl
except (OSError, AttributeError):
    _PRCTL = None


def _die_with_parent():
    """Run in the child before exec (so nothing here imports or allocates much): if the test
    itself is killed (a ctest timeout), the kernel ends what it started too."""
    if _PRCTL:
        _PRCTL(1, 9)  # PR_SET_PDEATHSIG, SIGKILL


def _end_group(proc, sig=signal.SIGTERM, wait=10):
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, sig)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=wait)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(timeout=wait)


def wait_until(evaluate, expression, timeout=60, every=0.05, what="the page"):
    """The first true value of `expression` in a page, polled every `every` s."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = evaluate(expression)
        if value:
            return value
        time.sleep(every)
    raise TimeoutError("%s: %s not true within %ds" % (what, expression, timeout))


class JsonSocket:
    """Commands with ids over a websocket, answered in any order; messages without an id are
    events. The DevTools protocol and WebDriver BiDi both speak this way."""

    def __init__(self, url, what):
        self.what = what
        self.ws = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self._ids = itertools.count(1)
        self._answers = {}
        self.events = queue.Queue()
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            try:
                msg = json.loads(self.ws.recv())
            except Exception:  # the socket closed: the browser ended
                with self._lock:
                    self._answers[None] = True
                return
            if "id" in msg:
                with self._lock:
                    self._answers[msg["id"]] = msg
            else:
                self.events.put(msg)

    def call(self, method, params, timeout=120):
        """The whole answer to one command."""
        i = next(self._ids)
        self.ws.send(json.dumps({"id": i, "method": method, "params": params}))
        deadline = time.time() + timeout
        while time.time() < deadline:
            with self._lock:
                if i in self._answers:
                    return self._answers.pop(i)
                if None in self._answers:
                    raise RuntimeError("%s: %s went away" % (method, self.what))
            time.sleep(0.002)
        raise TimeoutError(method)

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


def speaking(language):
    """A script for a new document: the browser's languages are `language` alone."""
    return ("Object.defineProperty(navigator, 'languages', {get: function () { return ['%s']; }});"
            "Object.defineProperty(navigator, 'language', {get: function () { return '%s'; }});"
            % (language, language))


def messages_js(site=SITE):
    """The page's own table of texts (the site's messages.js, staged from the game's tables),
    by language and key."""
    names = [n for n in os.listdir(site) if re.fullmatch(r"messages\.[0-9a-f]{16}\.js", n)]
    if len(names) != 1:
        raise AssertionError("the site has no single messages.js: %s" % names)
    with open(os.path.join(site, names[0]), encoding="utf-8") as f:
        text = f.read()
    return json.loads(text[text.index("= ") + 2:text.rindex(";")])


class Server:
    """web/serve.py on 127.0.0.1 and a free port (cross-origin isolated when asked, for a
    fine clock in the page)."""

    def __init__(self, site=SITE, isolated=False):
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "web", "serve.py"), "--root", site, "--port", "0"] +
            (["--isolated"] if isolated else []),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, start_new_session=True,
            preexec_fn=_die_with_parent)
        line = self.proc.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            self.stop()
            raise RuntimeError("the server did not start: %s %s" % (line, self.proc.stderr.read()))
        self.port = int(m.group(1))
        self.url = "http://127.0.0.1:%d/" % self.port

    def stop(self):
        _end_group(self.proc)
        for pipe in (self.proc.stdout, self.proc.stderr):
            pipe.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class Browser:
    """One headless Chromium with its own profile folder (kept across restarts when given)."""

    def __init__(self, profile=None, metrics=PHONE, args=()):
        self.own_profile = profile is None
        self.extra_args = list(args)
        self.profile = profile or tempfile.mkdtemp(prefix="dino_chromium_")
        self.metrics = metrics
        self._start()

    def _start(self):
        args = [CHROMIUM, "--headless=new", "--remote-debugging-address=127.0.0.1",
                "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking", "--disable-sync",
                "--disable-component-update", "--disable-domain-reliability", "--mute-audio",
                "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
                "--window-size=%d,%d" % (self.metrics["width"], self.metrics["height"])] + self.extra_args + ["about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.log = tempfile.TemporaryFile()
        self._drain = None
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     start_new_session=True, preexec_fn=_die_with_parent)
        self.port = self._devtools_port()
        self._connect(self._page_target(self.port)["webSocketDebuggerUrl"])

    def _connect(self, ws_url):
        self.socket = JsonSocket(ws_url, "the browser")
        self.events = self.socket.events
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Emulation.setDeviceMetricsOverride", **self.metrics)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def _devtools_port(self):
        deadline = time.time() + 60
        seen = b""
        while time.time() < deadline:
            line = self.proc.stderr.readline()
            if not line:
                break
            seen += line
            m = re.search(rb"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if m:
                # Chromium goes on writing to stderr: drain it so it never blocks.
                self._drain = threading.Thread(target=shutil.copyfileobj, args=(self.proc.stderr, self.log),
                                               daemon=True)
                self._drain.start()
                return int(m.group(1))
        self.kill()
        raise RuntimeError("chromium did not start: " + seen.decode(errors="replace")[-2000:])

    @staticmethod
    def _page_target(port):
        for _ in range(100):
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            if pages:
                return pages[0]
            time.sleep(0.1)
        raise RuntimeError("chromium opened no page")

    def send(self, method, timeout=120, **params):
        msg = self.socket.call(method, params, timeout)
        if "error" in msg:
            raise RuntimeError("%s: %s" % (method, msg["error"]))
        return msg.get("result", {})

    def eval(self, expression, timeout=120):
        r = self.send("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                      awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("%s: %s" % (expression, r["exceptionDetails"]))
        return r["result"].get("value")

    def wait_for(self, expression, timeout=60, every=0.05):
        return wait_until(self.eval, expression, timeout, every)

    def open(self, url, timeout=60):
        """Navigates and waits until the game has booted."""
        self.send("Page.navigate", url=url)
        self.wait_booted(timeout)

    def set_metrics(self, **metrics):
        """Another screen (a phone turned on its side, a desktop window)."""
        self.metrics = dict(self.metrics, **metrics)
        self.send("Emulation.setDeviceMetricsOverride", **self.metrics)

    def log_entries(self, kinds=("warning", "error")):
        """The browser's own console messages (its interventions and violations: Log.enable
        first) of these levels, taken from the events so far; the other events stay for
        console()."""
        kept, out = [], []
        while not self.events.empty():
            e = self.events.get()
            if e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] in kinds:
                out.append(e["params"]["entry"]["text"])
            else:
                kept.append(e)
        for e in kept:
            self.events.put(e)
        return out

    def reload(self, timeout=60):
        # A mark on the old document tells it from the new one: until the reload has replaced
        # it, the old page still answers that it booted.
        self.eval("window.dinoforgeBeforeReload = true")
        self.send("Page.reload", ignoreCache=False)
        wait_until(self.eval_during_navigation, "!window.dinoforgeBeforeReload", timeout)
        self.wait_booted(timeout)

    def eval_during_navigation(self, expression):
        """eval, where a document being replaced answers nothing rather than an error."""
        try:
            return self.eval(expression)
        except RuntimeError:
            return None

    def wait_booted(self, timeout=60):
        time.sleep(0.2)
        self.wait_for("!!(window.dinoforge && (dinoforge.booted || dinoforge.bootFailed))", timeout)
        if self.eval("!!(window.dinoforge && dinoforge.bootFailed)"):
            raise RuntimeError("the game did not boot: " + self.console())

    def console(self):
        lines = []
        while not self.events.empty():
            e = self.events.get()
            if e.get("method") == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"]))
            elif e.get("method") == "Runtime.exceptionThrown":
                lines.append("exception: " + json.dumps(e["params"]["exceptionDetails"])[:2000])
        return "\n".join(lines)

    def driver(self, **cmd):
        answer = self.eval("dinoforgeDriver(%s)" % json.dumps(json.dumps(cmd)))
        return json.loads(answer)

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y)] in CSS pixels."""
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": n} for n, (x, y) in enumerate(points)])

    def tap(self, x, y):
        self.touch("touchStart", [(x, y)])
        time.sleep(0.08)
        self.touch("touchEnd", [])

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def kill(self):
        """SIGKILL to the whole browser: no chance to write anything more."""
        _end_group(self.proc, signal.SIGKILL)
        self._release()

    def _release(self):
        self.socket.close()
        # The browser is gone: its stderr ends, and so does the thread copying it.
        if self._drain:
            self._drain.join(timeout=10)
        self.proc.stderr.close()
        self.log.close()

    def restart(self):
        self.close(keep_profile=True)
        self._start()

    def close(self, keep_profile=False):
        _end_group(self.proc)
        self._release()
        if self.own_profile and not keep_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def new_tab(self):
        """Another page of this browser (the same profile, so the same storage)."""
        return Tab(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Tab(Browser):
    """A further page of a running Browser, driven like the first; closing it closes the page."""

    def __init__(self, browser):
        self.browser = browser
        self.metrics = browser.metrics
        self.port = browser.port
        req = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        with urllib.request.urlopen(req, timeout=10) as r:
            target = json.load(r)
        self.target_id = target["id"]
        self._connect(target["webSocketDebuggerUrl"])

    def close(self, keep_profile=True):
        try:
            urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, self.target_id), timeout=10).close()
        except OSError:
            pass  # the browser already went
        self.socket.close()

    def kill(self):
        """The whole browser, as the system kills an app with all its pages."""
        self.browser.kill()

    def restart(self):
        raise NotImplementedError("restart the browser that holds the tab")
