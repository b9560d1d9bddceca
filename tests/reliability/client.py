"""A driver client for reliability runs: every answer has a time-out, a command can be sent
without waiting for its answer (so the process can be killed while it works on it), and the
win screen is left through whichever of its buttons shows."""
import json
import os
import queue
import signal
import subprocess
import tempfile
import threading

LEAVE_BUTTONS = ("bNext", "bContinue", "bNoThanks", "bLeave", "bClaim", "bLose", "bUnlock")
FOE_KINDS = (("EnemyDino", "IADino"), ("Boss", "Boss"), ("EnemyHuman", "EnemyHuman"))


class GameError(AssertionError):
    """The game did something a run cannot go on from (closed, hung, refused a command)."""


class Client:
    def __init__(self, binary, data_dir, seed=7, content=None, timeout=30.0, wrap=(), extra=()):
        """`wrap` is a command the game runs under (a sandbox); `extra` more game arguments."""
        self.data_dir = data_dir
        self.timeout = timeout
        args = list(wrap) + [binary, "--headless", "--driver", "--seed", str(seed), "--ads", "instant",
                             "--data-dir", data_dir] + list(extra)
        if content:
            args += ["--content", content]
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr, text=True, bufsize=1)
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self._lines.put(line)
        self._lines.put(None)

    # --- protocol -------------------------------------------------------------------
    def post(self, **cmd):
        """Sends a command and does not wait for its answer."""
        try:
            self.proc.stdin.write(json.dumps(cmd) + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError) as e:
            raise GameError("cannot send %s: %s; stderr tail:\n%s" % (cmd, e, self.stderr_tail()))

    def answer(self, what):
        try:
            line = self._lines.get(timeout=self.timeout)
        except queue.Empty:
            raise GameError("no answer to %s within %.0f s (hung?); stderr tail:\n%s"
                            % (what, self.timeout, self.stderr_tail()))
        if line is None:
            raise GameError("the game closed its output while answering %s (exit %s); stderr tail:\n%s"
                            % (what, self.proc.poll(), self.stderr_tail()))
        try:
            return json.loads(line)
        except json.JSONDecodeError:
            raise GameError("answer to %s is not JSON: %r" % (what, line[:200]))

    def send(self, **cmd):
        self.post(**cmd)
        return self.answer(cmd)

    def step(self, frames=1):
        return self.send(cmd="step", frames=frames)

    def state(self):
        s = self.send(cmd="state")
        if not s.get("ok"):
            raise GameError("state refused: %s" % s)
        return s

    def prefs(self):
        return self.send(cmd="prefs")["prefs"]

    def log_lines(self):
        return self.send(cmd="log")["lines"]

    def objects(self, **query):
        r = self.send(cmd="objects", **query)
        return r.get("objects", []) if r.get("ok") else []

    def wait_state(self, names, max_frames=1800, chunk=10, on_step=None):
        """Steps until the state is one of `names`; returns the state."""
        names = (names,) if isinstance(names, str) else tuple(names)
        s = None
        for _ in range(0, max_frames, chunk):
            s = self.state()
            if s["state"] in names:
                return s
            if on_step:
                on_step(s)
            self.step(chunk)
        raise GameError("state %s not reached in %d frames; last state %s" % ("/".join(names), max_frames, s))

    # --- playing ---------------------------------------------------------------------
    def tap_any(self, names):
        """Taps the first of `names` that is active; returns its name or None."""
        for n in names:
            r = self.send(cmd="tap", name=n)
            if r.get("ok"):
                return n
        return None

    def kill_foes(self):
        """Deals a deadly blow to every live enemy; returns how many were hit."""
        hit = 0
        for kind, component in FOE_KINDS:
            for o in self.objects(component=kind):
                if o["active"]:
                    self.send(cmd="call", id=o["id"], component=component, method="TakeDamage", args=[1e6])
                    hit += 1
        return hit

    # --- ending ----------------------------------------------------------------------
    def kill(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(timeout=30)

    def quit(self):
        try:
            self.send(cmd="quit")
        except GameError:
            pass
        try:
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        try:
            return self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.kill()
            raise GameError("the game did not exit within 60 s of quit")

    def stderr_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def stderr_tail(self, n=3000):
        return self.stderr_text()[-n:]
