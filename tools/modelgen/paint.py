"""Colour patterns baked into vertex colours: a base colour with belly and back shading,
stripes across the spine, spots, and gradients towards either end.

A pattern is described in the model files as
  {"color": "#5FAE3B", "belly": {"color": "#D8E6A2"}, "stripes": {"color": "#2F4F1E", "count": 5},
   "spots": {"color": "#2F4F1E", "count": 14, "size": 0.3}, "tip": {"color": "#222", "from": 0.7}}
"""
import math
import random


class PaintError(ValueError):
    pass


def hex_color(text, where="colour"):
    if isinstance(text, (list, tuple)) and len(text) >= 3:
        return tuple(float(c) for c in text[:3])
    if not isinstance(text, str) or not text.startswith("#") or len(text) not in (4, 7):
        raise PaintError("%s: %r is not a colour (#RGB, #RRGGBB or [r, g, b])" % (where, text))
    digits = text[1:]
    if len(digits) == 3:
        digits = "".join(c * 2 for c in digits)
    try:
        return tuple(int(digits[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    except ValueError:
        raise PaintError("%s: %r is not a colour" % (where, text)) from None


def mix(a, b, f):
    f = min(1.0, max(0.0, f))
    return tuple(x + (y - x) * f for x, y in zip(a, b))


def ramp(x, edge, soft):
    """0 below edge - soft, 1 above edge + soft, smooth between."""
    if soft <= 0:
        return 1.0 if x >= edge else 0.0
    f = min(1.0, max(0.0, (x - (edge - soft)) / (2 * soft)))
    return f * f * (3 - 2 * f)


KNOWN = {"color", "belly", "back", "stripes", "spots", "tip", "base", "ao"}


def make_paint(spec, where):
    """A function (ring, position) -> colour for a pattern description."""
    if isinstance(spec, str):
        spec = {"color": spec}
    if not isinstance(spec, dict) or "color" not in spec:
        raise PaintError("%s: a paint needs a \"color\"" % where)
    unknown = set(spec) - KNOWN
    if unknown:
        raise PaintError("%s: unknown paint keys %s" % (where, sorted(unknown)))
    base = hex_color(spec["color"], where + ".color")
    layers = []
    if "back" in spec:
        b = spec["back"]
        c = hex_color(b["color"], where + ".back")
        layers.append(lambda r, col, c=c, e=b.get("above", 0.55), s=b.get("soft", 0.25): mix(col, c, ramp(r.side, e, s)))
    if "belly" in spec:
        b = spec["belly"]
        c = hex_color(b["color"], where + ".belly")
        layers.append(lambda r, col, c=c, e=b.get("below", -0.25), s=b.get("soft", 0.3): mix(col, c, ramp(-r.side, -e, s)))
    if "stripes" in spec:
        layers.append(stripes(spec["stripes"], where + ".stripes"))
    if "spots" in spec:
        layers.append(spots(spec["spots"], where + ".spots"))
    for key, toward_end in (("tip", True), ("base", False)):
        if key in spec:
            g = spec[key]
            c = hex_color(g["color"], where + "." + key)
            edge = g.get("from", 0.7) if toward_end else g.get("to", 0.3)
            if toward_end:
                layers.append(lambda r, col, c=c, e=edge: mix(col, c, (r.t - e) / max(1e-6, 1 - e)))
            else:
                layers.append(lambda r, col, c=c, e=edge: mix(col, c, (e - r.t) / max(1e-6, e)))
    ao = float(spec.get("ao", 0.18))

    def paint(ring, _position):
        col = base
        for layer in layers:
            col = layer(ring, col)
        shade = 1.0 - ao * (0.5 - 0.5 * ring.side)  # a little darker underneath
        return tuple(min(1.0, x * shade) for x in col)

    return paint


def stripes(s, where):
    c = hex_color(s["color"], where)
    count = int(s.get("count", 5))
    t0, t1 = s.get("from", 0.15), s.get("to", 0.9)
    width = s.get("width", 0.4)
    above = s.get("above", -0.1)
    if count <= 0 or t1 <= t0:
        raise PaintError("%s: stripes need a positive count and from < to" % where)

    def layer(r, col):
        if r.t < t0 or r.t > t1:
            return col
        phase = ((r.t - t0) / (t1 - t0) * count) % 1.0
        band = 1.0 - ramp(abs(phase - 0.5), width / 2, 0.06)
        # stripes narrow towards the belly, as on a tiger's flank
        return mix(col, c, band * ramp(r.side, above, 0.2))

    return layer


def spots(s, where):
    c = hex_color(s["color"], where)
    rng = random.Random(int(s.get("seed", 1)))
    size = float(s.get("size", 0.3))
    above = s.get("above", -0.3)
    t0, t1 = s.get("from", 0.1), s.get("to", 0.9)
    centres = [(rng.uniform(t0, t1), rng.uniform(0, 2 * math.pi)) for _ in range(int(s.get("count", 12)))]
    stretch = float(s.get("stretch", 6.0))  # t runs 0..1 along a spine several radii long

    def layer(r, col):
        if r.side < above:
            return col
        best = 0.0
        for ct, ca in centres:
            da = abs((r.angle - ca + math.pi) % (2 * math.pi) - math.pi)
            d = math.hypot((r.t - ct) * stretch, da)
            best = max(best, 1.0 - ramp(d, size, size * 0.25))
        return mix(col, c, best)

    return layer
