#!/usr/bin/env python3
"""Writes a fixed set of windowed screenshots of the game into build/screens/ and one contact
sheet of them all (contact.png): the home screen, the assembly panel with each body, a level
in play with both spells cast, the win, lose, settings and bonus-offer screens, each boss
level and one level of each arena theme. Runs itself under xvfb-run when there is no display.
Every frame advances the game by 1/60 s (--fixed-step), so each picture shows the same moment
however fast the machine draws.

  tools/screens [--binary build/release/app/dinoforge] [--out build/screens] [--only NAME]
  tools/screens --lang JA   the same screens in one language (as a device set to it), into
                            build/screens/JA/ with its own contact sheet, contact_JA.png
  tools/screens --strips    animation strips instead: the user's dinosaur (a biped and a
                            four-legged body) running, attacking and dying, one row of frames
                            each, strip_<body>_<state>.png
  tools/screens --hits      hit strips at phone size (390 x 844): a bite, a slam on an enemy,
                            a kill and a boss's death, a picture every few frames around the
                            blow, hits_<what>.png
  tools/screens --payoffs   the lose and win screens at the phone sizes the checks use (390 x 844
                            with a notch and a home bar, 360 x 640), after a level and after a
                            boss level, payoff_<screen>_<size>.png
  tools/screens --contrast  also measures, on each level shot, how each fighter in view stands
                            out from its ground (contrast.py) into contrast.json
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from driver import Game  # noqa: E402

sys.path.insert(0, HERE)
import contrast  # noqa: E402
import sheet  # noqa: E402

W, H = 540, 1170
BODIES = 7
# One level of each theme (the arenas change theme every four levels) and each boss.
THEME_LEVELS = {"meadow": 2, "canyon": 6, "jungle": 9, "tundra": 13, "volcano": 17}
BOSS_LEVELS = {"rex": 0, "trike": 1, "stego": 2}
# Frames (of 1/60 s) between the two casts and from the second cast to the picture.
SLAM_TO_BITE, BITE_TO_SHOT = 24, 18
# The animation strips: the states of each body's controller, frames between pictures, and
# the box around the user's dinosaur where the play camera shows it.
STRIP_STATES = ("run", "attack1", "attack2", "dying")
STRIP_FRAMES, STRIP_STEP = 8, 4
STRIP_BOX = (150, 420, 390, 760)
STRIP_BODIES = {"biped": 0, "quad": 1}
# The hit strips: the phone's size, pictures per strip, frames between them, the box's size.
HIT_W, HIT_H = 390, 844
HIT_FRAMES, HIT_STEP, HIT_BOX = 8, 3, 300
# The payoff shots: each phone size with its insets (top, right, bottom, left in points).
PAYOFF_SIZES = {"390x844": ((390, 844), (47, 0, 34, 0)), "360x640": ((360, 640), None)}


class Shooter:
    def __init__(self, binary, out, lang=None, measure_contrast=False):
        self.binary, self.out = binary, out
        self.locale = ["--locale", lang.lower()] if lang else []
        self.written = []
        self.measure_contrast = measure_contrast
        self.contrasts = {}

    def game(self, prefs=None, size=(W, H), insets=None):
        """A fresh game on its own save folder, restarted once when prefs must be in place at start."""
        data = tempfile.mkdtemp(prefix="dino_screens_")
        if prefs:
            g = Game(self.binary, data_dir=data, extra=self.locale)
            g.wait_state("Home")
            for k, v in prefs.items():
                g.send(cmd="prefs-set", key=k, value=v)
            g.quit()
        notch = ["--safe-area", ",".join(map(str, insets))] if insets else []
        return Game(self.binary, data_dir=data,
                    extra=["--width", str(size[0]), "--height", str(size[1]), "--fixed-step"] + notch + self.locale,
                    windowed=True)

    def shot(self, g, name):
        path = os.path.join(self.out, name + ".png")
        r = g.send(cmd="screenshot", path=path)
        if not r.get("ok"):
            raise RuntimeError("screenshot %s failed: %s" % (name, r))
        self.written.append(path)
        print("screens: " + path)

    @staticmethod
    def decline_offer(g):
        if any(o["active"] for o in g.objects(name="bNoThanks")):
            g.tap("bNoThanks")
            g.step(40)

    def play(self, g):
        g.wait_state("Home")
        g.step(10)
        self.decline_offer(g)
        g.tap("bPlay")
        g.wait_state("Playing", max_frames=600)

    # ------------------------------------------------------------ the screens

    def home_and_assembly(self):
        g = self.game()
        try:
            g.wait_state("Home")
            g.step(40)
            self.shot(g, "home")
            for c in g.objects(component="UICustomisation"):
                g.send(cmd="set", id=c["id"], component="UICustomisation", field="everythingUnlocked", value=True)
            for i in range(BODIES):
                g.step(20)
                self.shot(g, "assembly_%d" % i)
                for button in ("bNextBody", "bNextHead", "bNextTail"):
                    g.tap(button)
                    g.step(2)
            g.tap("bSetting")
            g.step(30)
            self.shot(g, "settings")
        finally:
            g.quit()

    def play_win(self):
        g = self.game()
        try:
            self.play(g)
            g.step(60)
            # The slam strikes 0.6 s after its cast and the bite's sparks last half a second:
            # the picture is taken just after the slam, while the bite still glows.
            g.tap("bSpell1")
            g.step(SLAM_TO_BITE)
            g.tap("bSpell2")
            g.step(BITE_TO_SHOT)
            self.shot(g, "play_spells")
            g.kill_all_enemies()
            g.wait_state("Win", max_frames=2000)
            g.step(60)
            self.shot(g, "win")
        finally:
            g.quit()

    def lose(self):
        g = self.game()
        try:
            self.play(g)
            g.step(30)
            for p in g.objects(component="Player"):
                g.send(cmd="call", id=p["id"], component="Player", method="TakeDamage", args=[1e7])
            g.wait_state("Lose", max_frames=600)
            g.step(60)
            self.shot(g, "lose")
        finally:
            g.quit()

    def payoffs(self):
        """Lose and win at phone sizes, on a level with a few kills made and on a boss level."""
        for tag, (size, insets) in PAYOFF_SIZES.items():
            for where, prefs in (("", {"LEVEL1": 3}), ("_boss", {"LEVEL1": 5, "BOSSLEVEL1": 0})):
                for screen in ("lose", "win"):
                    g = self.game(prefs, size, insets)
                    try:
                        self.play(g)
                        g.step(30)
                        enemies = [o for o in g.objects(component="EnemyDino") if o["active"]]
                        for e in enemies[:len(enemies) // 2] if screen == "lose" else []:
                            g.send(cmd="call", id=e["id"], component="EnemyDino", method="TakeDamage", args=[1e6])
                        g.step(5)
                        if screen == "lose":
                            for p in g.objects(component="Player"):
                                g.send(cmd="call", id=p["id"], component="Player", method="TakeDamage", args=[1e7])
                            g.wait_state("Lose", max_frames=600)
                        else:
                            g.kill_all_enemies()
                            g.wait_state("Win", max_frames=2000)
                        g.step(150)
                        self.shot(g, "payoff_%s%s_%s" % (screen, where, tag))
                    finally:
                        g.quit()

    def bonus_offer(self):
        g = self.game({"LEVEL1": 3})
        try:
            g.wait_state("Home")
            g.step(60)
            self.shot(g, "bonus_offer")
        finally:
            g.quit()

    def level(self, name, level, boss=None):
        prefs = {"LEVEL1": level}
        if boss is not None:
            prefs["BOSSLEVEL1"] = boss
        g = self.game(prefs)
        try:
            self.play(g)
            g.step(120)
            self.shot(g, name)
            if self.measure_contrast:
                self.contrasts[name] = contrast.measure(g, self.out, name)
                print("screens: contrast %s %s" % (name, " ".join("%s %.2f" % c for c in self.contrasts[name])))
        finally:
            g.quit()

    def strips(self):
        """Each state of the user's dinosaur played from its start, a picture every few frames."""
        for body, taps in STRIP_BODIES.items():
            g = self.game()
            try:
                g.wait_state("Home")
                g.step(10)
                self.decline_offer(g)
                for c in g.objects(component="UICustomisation"):
                    g.send(cmd="set", id=c["id"], component="UICustomisation", field="everythingUnlocked", value=True)
                for _ in range(taps):
                    g.tap("bNextBody")
                    g.step(2)
                g.tap("bPlay")
                g.wait_state("Playing", max_frames=600)
                g.step(30)
                player = g.objects(component="Player")[0]["path"]
                animator = next(a for a in g.objects(component="Animator") if a["path"] == player or a["path"].startswith(player + "/"))
                for state in STRIP_STATES:
                    g.send(cmd="call", id=animator["id"], component="Animator", method="Play", args=[state])
                    frames = []
                    for i in range(STRIP_FRAMES):
                        g.step(STRIP_STEP)
                        frames.append(os.path.join(self.out, "frame_%d.png" % i))
                        g.send(cmd="screenshot", path=frames[-1])
                    path = os.path.join(self.out, "strip_%s_%s.png" % (body, state))
                    sheet.strip(path, frames, STRIP_BOX)
                    for f in frames:
                        os.remove(f)
                    print("screens: " + path)
            finally:
                g.quit()

    def hit_game(self, prefs):
        g = self.game(prefs, size=(HIT_W, HIT_H))
        self.play(g)
        g.step(40)
        return g

    def hit_strip(self, g, name, around, act, count=HIT_FRAMES, step=HIT_STEP, size=(HIT_BOX, HIT_BOX)):
        """Runs `act`, then a picture every HIT_STEP frames, cut to a box around where the first
        object of component `around` shows."""
        x, y = g.objects(component=around)[0]["screen"][:2]
        x0 = int(min(max(x - size[0] // 2, 0), HIT_W - size[0]))
        y0 = int(min(max(y - size[1] // 2 - 40, 0), HIT_H - size[1]))
        box = (x0, y0, x0 + size[0], y0 + size[1])
        act()
        frames = []
        for i in range(count):
            g.step(step)
            frames.append(os.path.join(self.out, "frame_%d.png" % i))
            g.send(cmd="screenshot", path=frames[-1])
        path = os.path.join(self.out, "hits_%s.png" % name)
        sheet.strip(path, frames, box)
        for f in frames:
            os.remove(f)
        print("screens: " + path)

    def enemy_in_front(self, g, side):
        """Runs the user's dinosaur a little toward the screen's top, then puts the nearest enemy
        dinosaur a few metres ahead of it and `side` metres to its right; returns that enemy."""
        player = g.objects(component="Player")[0]
        g.send(cmd="key", key="W", phase="down")
        g.step(20)
        g.send(cmd="key", key="W", phase="up")
        g.step(40)
        before, after = player["position"], g.objects(component="Player")[0]["position"]
        dx, dz = after[0] - before[0], after[2] - before[2]
        n = max((dx * dx + dz * dz) ** 0.5, 1e-3)
        fx, fz = dx / n, dz / n
        enemy = min(g.objects(component="EnemyDino"),
                    key=lambda e: (e["position"][0] - after[0]) ** 2 + (e["position"][2] - after[2]) ** 2)
        at = [after[0] + fx * 3 - fz * side, after[1], after[2] + fz * 3 + fx * side]
        g.send(cmd="place", id=enemy["id"], position=at)
        g.step(1)
        return enemy

    def hits(self):
        g = self.hit_game({"LEVEL1": 2})
        try:
            player = g.objects(component="Player")[0]
            enemy = self.enemy_in_front(g, 1.3)
            cast = lambda spell: g.send(cmd="call", id=player["id"], component="Player", method="UseSpell", args=[spell])
            self.hit_strip(g, "bite", "Player", lambda: cast("Spells/Spell14"))
            g.step(60)
            enemy = self.enemy_in_front(g, 0)
            # The slam strikes half a second after its cast.
            self.hit_strip(g, "slam", "Player", lambda: cast("Spells/Spell1"), step=6)
            g.step(60)
            enemy = self.enemy_in_front(g, 0)
            kill = lambda: g.send(cmd="call", id=enemy["id"], component="EnemyDino", method="TakeDamage", args=[1e6])
            self.hit_strip(g, "kill", "Player", kill)
        finally:
            g.quit()
        g = self.hit_game({"LEVEL1": 5, "BOSSLEVEL1": 0})
        try:
            boss = g.objects(component="Boss")[0]
            kill = lambda: g.send(cmd="call", id=boss["id"], component="Boss", method="TakeDamage", args=[1e7])
            # The whole finale: the flash, the burst, the reward's flight to the user's dinosaur.
            self.hit_strip(g, "boss_death", "Boss", kill, count=10, step=12, size=(HIT_W, 560))
        finally:
            g.quit()

    def all(self, only=None):
        jobs = [("home", self.home_and_assembly), ("play", self.play_win), ("lose", self.lose),
                ("bonus", self.bonus_offer)]
        jobs += [("boss_" + n, lambda n=n, b=b: self.level("boss_" + n, 5, b)) for n, b in BOSS_LEVELS.items()]
        jobs += [("theme_" + n, lambda n=n, lv=lv: self.level("theme_" + n, lv)) for n, lv in THEME_LEVELS.items()]
        for name, job in jobs:
            if not only or name.startswith(only):
                job()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "dinoforge"))
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "screens"))
    ap.add_argument("--only", default=None, help="only the screens whose group starts with this")
    ap.add_argument("--strips", action="store_true", help="animation strips of the user's dinosaur instead")
    ap.add_argument("--hits", action="store_true", help="hit strips at phone size instead")
    ap.add_argument("--lang", default=None, help="a language code (JA, PT-BR...): the screens in that language")
    ap.add_argument("--payoffs", action="store_true", help="lose and win at phone sizes instead")
    ap.add_argument("--contrast", action="store_true", help="measure the fighters' contrast on the level shots")
    args = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("screens: no display and no xvfb-run", file=sys.stderr)
            return 2
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x2800x24", sys.executable] + sys.argv)
    if not os.path.exists(args.binary):
        print("screens: %s not built (scripts/build release)" % args.binary, file=sys.stderr)
        return 2
    if args.lang:
        args.out = os.path.join(args.out, args.lang.upper())
    os.makedirs(args.out, exist_ok=True)
    s = Shooter(args.binary, args.out, args.lang, args.contrast)
    if args.strips:
        s.strips()
    elif args.hits:
        s.hits()
        return 0
    elif args.payoffs:
        s.payoffs()
        return 0
    s.all(args.only)
    if args.contrast:
        with open(os.path.join(args.out, "contrast.json"), "w") as f:
            json.dump(s.contrasts, f, indent=1)
    if not args.only:
        path = os.path.join(args.out, "contact_%s.png" % args.lang.upper() if args.lang else "contact.png")
        sheet.write(path, s.written)
        print("screens: " + path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
