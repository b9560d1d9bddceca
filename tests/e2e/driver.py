"""A small client for the game's --driver protocol, shared by the end-to-end scenarios."""
import json
import os
import subprocess
import tempfile


class Game:
    def __init__(self, binary, data_dir=None, content=None, extra=(), windowed=False, seed=7):
        self.data_dir = data_dir or tempfile.mkdtemp(prefix="dino_e2e_")
        ads = [] if "--ads" in extra else ["--ads", "instant"]  # extra may ask for another mode
        args = [binary] + ([] if windowed else ["--headless"]) + [
            "--driver", "--seed", str(seed)] + ads + ["--data-dir", self.data_dir]
        if content:
            args += ["--content", content]
        args += list(extra)
        if "--locale" not in extra:  # the machine's own language stays out of the checks
            args += ["--locale", "en"]
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr, text=True, bufsize=1)

    def send(self, **cmd):
        self.proc.stdin.write(json.dumps(cmd) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("the game closed its output; stderr:\n" + self.stderr_text())
        return json.loads(line)

    def raw(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def step(self, frames=1):
        return self.send(cmd="step", frames=frames)

    def state(self):
        return self.send(cmd="state")

    def wait_state(self, name, max_frames=1200, chunk=10):
        for _ in range(0, max_frames, chunk):
            s = self.state()
            if s["state"] == name:
                return s
            self.step(chunk)
        raise AssertionError("state %s not reached; last %s" % (name, self.state()))

    def objects(self, **query):
        return self.send(cmd="objects", **query)["objects"]

    def tap(self, name):
        r = self.send(cmd="tap", name=name)
        if not r["ok"]:
            raise AssertionError("tap %s failed: %s" % (name, r))
        return r

    def log_lines(self):
        return self.send(cmd="log")["lines"]

    def quit(self):
        try:
            self.send(cmd="quit")
        except (RuntimeError, BrokenPipeError, json.JSONDecodeError):
            pass
        return self.close()

    def close(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        return self.proc.wait(timeout=60)

    def stderr_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def start_playing(self):
        self.wait_state("Home")
        self.step(5)
        # From the second level on a bonus offer covers the home screen: decline it first.
        if any(o["active"] for o in self.objects(name="bNoThanks")):
            self.tap("bNoThanks")
            self.step(40)
        self.tap("bPlay")
        return self.wait_state("Playing", max_frames=600)

    def kill_all_enemies(self):
        for kind in ("EnemyDino", "Boss", "EnemyHuman"):
            for o in self.objects(component=kind):
                if o["active"]:
                    self.send(cmd="call", id=o["id"], component=kind, method="TakeDamage", args=[1e6])
