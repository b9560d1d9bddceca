"""The browser build in the two engines besides Chromium: WebKitGTK (the engine of every
iPhone browser) through its WebDriver and MiniBrowser, and Firefox ESR through its own remote
protocol (WebDriver BiDi), each on its own virtual display. Both speak the same small
interface: open, evaluate, reload, a mouse click at a point of the page, close. Everything
listens on 127.0.0.1 and the object that started a process ends it (with its group)."""
import glob
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import websocket  # Debian's python3-websocket

from cdp import JsonSocket, _die_with_parent, _end_group, wait_until

WEBKIT_DRIVER = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
MINIBROWSER = next(iter(sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"))), "")
FIREFOX = shutil.which("firefox-esr") or shutil.which("firefox") or "/usr/bin/firefox-esr"
XVFB = shutil.which("Xvfb") or "/usr/bin/Xvfb"


def available():
    """The engines this machine has, by name."""
    out = []
    if os.access(XVFB, os.X_OK) and os.access(WEBKIT_DRIVER, os.X_OK) and MINIBROWSER:
        out.append("webkit")
    if os.access(XVFB, os.X_OK) and os.access(FIREFOX, os.X_OK):
        out.append("firefox")
    return out


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _start(args, env=None, log=None):
    return subprocess.Popen(args, stdout=log or subprocess.DEVNULL, stderr=subprocess.STDOUT if log else
                            subprocess.DEVNULL, env=env, start_new_session=True, preexec_fn=_die_with_parent)


class Display:
    """A virtual X display of its own (Xvfb), with no TCP listener."""

    def __init__(self, size="1280x1024x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen([XVFB, "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True, preexec_fn=_die_with_parent)
        os.close(w)
        number = b""
        with os.fdopen(r, "rb") as f:
            while not number.endswith(b"\n"):
                c = f.read(1)
                if not c:
                    break
                number += c
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def env(self):
        env = dict(os.environ, DISPLAY=self.name)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def close(self):
        _end_group(self.proc)


class EngineError(RuntimeError):
    pass


class Engine:
    """What the scenario needs of a browser."""
    name = "?"

    def eval(self, expression, timeout=60):
        raise NotImplementedError

    def wait_for(self, expression, timeout=60, every=0.1):
        return wait_until(self.eval, expression, timeout, every, self.name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class WebKit(Engine):
    """MiniBrowser under WebKitWebDriver (W3C WebDriver over HTTP on 127.0.0.1)."""
    name = "webkit"

    def __init__(self, width=390, height=844):
        self.display = Display()
        self.log = tempfile.TemporaryFile()
        self.port = _free_port()
        self.proc = _start([WEBKIT_DRIVER, "--port=%d" % self.port, "--host=local"], self.display.env(), self.log)
        self.base = "http://127.0.0.1:%d" % self.port
        self.session = None
        try:
            self._wait_driver()
            caps = {"capabilities": {"alwaysMatch": {
                "browserName": "MiniBrowser",
                "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}}
            self.session = self._call("POST", "/session", caps)["sessionId"]
            self._call("POST", "/session/%s/window/rect" % self.session, {"width": width, "height": height})
        except Exception:
            self.close()
            raise

    def _wait_driver(self):
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                with urllib.request.urlopen(self.base + "/status", timeout=5):
                    return
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.1)
        raise EngineError("WebKitWebDriver did not start")

    def _call(self, method, path, body=None, timeout=120):
        data = json.dumps(body if body is not None else {}).encode() if method == "POST" else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.load(r)["value"]
        except urllib.error.HTTPError as e:
            raise EngineError("%s %s: %s" % (method, path, e.read().decode(errors="replace")[:2000]))

    def open(self, url):
        self._call("POST", "/session/%s/url" % self.session, {"url": url})

    def reload(self):
        self._call("POST", "/session/%s/refresh" % self.session, {})

    def eval(self, expression, timeout=60):
        # Promises are awaited; the value comes back through JSON.
        script = ("var done = arguments[arguments.length - 1];"
                  "Promise.resolve().then(function () { return (%s); })"
                  ".then(function (v) { done(JSON.stringify(v === undefined ? null : v)); },"
                  " function (e) { done(JSON.stringify({__error: String(e)})); });" % expression)
        self._call("POST", "/session/%s/timeouts" % self.session, {"script": int(timeout * 1000)})
        value = json.loads(self._call("POST", "/session/%s/execute/async" % self.session,
                                      {"script": script, "args": []}, timeout=timeout + 10))
        if isinstance(value, dict) and "__error" in value:
            raise EngineError("%s: %s" % (expression, value["__error"]))
        return value

    def click(self, x, y):
        actions = {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                                "actions": [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"},
                                            {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 80},
                                            {"type": "pointerUp", "button": 0}]}]}
        self._call("POST", "/session/%s/actions" % self.session, actions)

    def close(self):
        if self.session:
            try:
                self._call("DELETE", "/session/%s" % self.session, timeout=20)
            except Exception:
                pass
            self.session = None
        _end_group(self.proc)
        self.log.close()
        self.display.close()


# Firefox on its own: nothing leaves the machine (every address but loopback goes to a proxy
# that is not there), no first-run pages, no updates, and WebGL on the software renderer.
FIREFOX_PREFS = {
    "webgl.force-enabled": True,
    "webgl.disabled": False,
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.proxy.no_proxies_on": "127.0.0.1",
    "network.proxy.allow_hijacking_localhost": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "extensions.update.enabled": False,
    "media.autoplay.default": 0,
}


class Firefox(Engine):
    """Firefox ESR driven over WebDriver BiDi (its remote agent on 127.0.0.1)."""
    name = "firefox"

    def __init__(self, width=390, height=844, ratio=3):
        self.display = Display()
        self.profile = tempfile.mkdtemp(prefix="dino_firefox_")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for k, v in FIREFOX_PREFS.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(k), json.dumps(v)))
        self.log = tempfile.TemporaryFile()
        self.port = _free_port()
        self.proc = _start([FIREFOX, "--no-remote", "--profile", self.profile,
                            "--remote-debugging-port=%d" % self.port, "--remote-allow-hosts=127.0.0.1",
                            "about:blank"], self.display.env(), self.log)
        self.socket = None
        try:
            self._connect()
            self.send("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": False}})
            contexts = self.send("browsingContext.getTree")["contexts"]
            self.context = contexts[0]["context"]
            self.send("browsingContext.setViewport", context=self.context,
                      viewport={"width": width, "height": height}, devicePixelRatio=ratio)
        except Exception:
            self.close()
            raise

    def _connect(self):
        deadline = time.time() + 60
        while time.time() < deadline and not self.socket:
            try:
                self.socket = JsonSocket("ws://127.0.0.1:%d/session" % self.port, "firefox")
            except (ConnectionError, OSError, websocket.WebSocketException):
                if self.proc.poll() is not None:
                    break
                time.sleep(0.2)
        if not self.socket:
            raise EngineError("firefox's remote agent did not answer")

    def send(self, method, timeout=120, **params):
        msg = self.socket.call(method, params, timeout)
        if msg.get("type") == "error":
            raise EngineError("%s: %s %s" % (method, msg.get("error"), msg.get("message")))
        return msg.get("result", {})

    def open(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def reload(self):
        self.send("browsingContext.reload", context=self.context, wait="complete")

    def eval(self, expression, timeout=60):
        r = self.send("script.evaluate", timeout=timeout, target={"context": self.context}, awaitPromise=True,
                      expression="Promise.resolve().then(function () { return (%s); })"
                                 ".then(function (v) { return JSON.stringify(v === undefined ? null : v); })"
                                 % expression)
        if r.get("type") == "exception":
            raise EngineError("%s: %s" % (expression, json.dumps(r.get("exceptionDetails"))[:2000]))
        return json.loads(r["result"]["value"])

    def click(self, x, y):
        self.send("input.performActions", context=self.context, actions=[
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                         {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 80},
                         {"type": "pointerUp", "button": 0}]}])

    def close(self):
        if self.socket:
            try:
                self.send("browser.close", timeout=10)
            except Exception:
                pass
            self.socket.close()
            self.socket = None
        _end_group(self.proc)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
        self.display.close()


ENGINES = {"webkit": WebKit, "firefox": Firefox}
