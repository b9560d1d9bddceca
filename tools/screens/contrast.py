"""How well each fighter stands out from the ground it stands on, read from screenshots.

With game time stopped, the scene is shot once as it is and once with one fighter's model
hidden: the pixels that change are the fighter (its outline and shadow with it), and the
pixels just around them in the second shot are its ground. The figure is the luminance
contrast ratio (WCAG's, from 1 to 21) between the median of each.
"""
import os
import statistics

import png

# The box searched around a fighter's feet on the screen, and the band of ground around it.
BOX_HALF_WIDTH, BOX_ABOVE, BOX_BELOW = 170, 260, 80
GROUND_BAND = 24
# Summed channel difference above which a pixel belongs to the hidden fighter.
CHANGED = 48
MIN_PIXELS = 150
# A shadow darkens the ground's three channels by about the same factor.
SHADOW_SPREAD = 0.1


def luminance(rgb):
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(float(v)) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def is_shadow(a, b):
    """Whether shown pixel `a` is hidden pixel `b` darkened evenly: the fighter's shadow on the
    ground, which is ground, not fighter."""
    if min(b) < 24:
        return False
    k = [u / float(v) for u, v in zip(a, b)]
    return max(k) - min(k) < SHADOW_SPREAD and max(k) < 0.97


def contrast_of(shown, hidden, x, y):
    """The contrast of the fighter that `hidden` lacks, around screen point (x, y) (its feet);
    None when too little of it shows there."""
    x0, x1 = max(0, int(x - BOX_HALF_WIDTH)), min(shown.width, int(x + BOX_HALF_WIDTH))
    y0, y1 = max(0, int(y - BOX_ABOVE)), min(shown.height, int(y + BOX_BELOW))
    mask = set()
    for py in range(y0, y1):
        for px in range(x0, x1):
            a, b = shown.pixel(px, py), hidden.pixel(px, py)
            if sum(abs(u - v) for u, v in zip(a, b)) > CHANGED and not is_shadow(a, b):
                mask.add((px, py))
    if len(mask) < MIN_PIXELS:
        return None
    xs, ys = [p[0] for p in mask], [p[1] for p in mask]
    bx0, bx1 = max(0, min(xs) - GROUND_BAND), min(shown.width, max(xs) + GROUND_BAND)
    by0, by1 = max(0, min(ys) - GROUND_BAND), min(shown.height, max(ys) + GROUND_BAND)
    fighter = statistics.median(luminance(shown.pixel(px, py)) for px, py in mask)
    ground = statistics.median(luminance(hidden.pixel(px, py))
                               for py in range(by0, by1, 2) for px in range(bx0, bx1, 2)
                               if (px, py) not in mask)
    return ratio(fighter, ground)


def fighters(g, most=4):
    """The models of the user's dinosaur and of the computer dinosaurs nearest the screen's
    middle that stand on the screen: (kind, model id, feet on the screen)."""
    found = []
    for kind, component in (("player", "Player"), ("enemy", "EnemyDino")):
        for holder in g.objects(component=component):
            if not holder["active"] or "screen" not in holder:
                continue
            x, y, depth = holder["screen"]
            if depth <= 0 or not (40 < x < 500 and 200 < y < 1100):
                continue
            model = next((a for a in g.objects(component="Animator")
                          if a["active"] and a["path"].startswith(holder["path"] + "/")), None)
            if model:
                found.append((kind, model["id"], (x, y)))
    player = [f for f in found if f[0] == "player"]
    enemies = sorted((f for f in found if f[0] == "enemy"), key=lambda f: abs(f[2][0] - 270) + abs(f[2][1] - 585))
    return player + enemies[:most - len(player)]


# Where the computer dinosaurs are brought, from the user's dinosaur (metres, world axes), so
# that each level's shot holds some whatever their wandering did.
GATHER = ((-4, 0, 7), (3, 0, 9), (7, 0, 2))


def gather_enemies(g):
    players = [p for p in g.objects(component="Player") if p["active"]]
    if not players:
        return
    px, py, pz = players[0]["position"]
    for enemy, (dx, dy, dz) in zip(g.objects(component="EnemyDino"), GATHER):
        g.send(cmd="place", id=enemy["id"], position=[px + dx, py + dy, pz + dz])


def measure(g, folder, name):
    """[(kind, contrast)] of the fighters in view, game time stopped while it looks."""
    g.send(cmd="time-scale", value=0)
    gather_enemies(g)
    g.step(2)
    shown_path = os.path.join(folder, name + "_contrast_shown.png")
    g.send(cmd="screenshot", path=shown_path)
    shown = png.read(shown_path)
    out = []
    for kind, model, (x, y) in fighters(g):
        g.send(cmd="active", id=model, value=False)
        g.step(1)
        hidden_path = os.path.join(folder, name + "_contrast_hidden.png")
        g.send(cmd="screenshot", path=hidden_path)
        g.send(cmd="active", id=model, value=True)
        g.step(1)
        c = contrast_of(shown, png.read(hidden_path), x, y)
        os.remove(hidden_path)
        if c is not None:
            out.append((kind, c))
    os.remove(shown_path)
    g.send(cmd="time-scale", value=1)
    return out
