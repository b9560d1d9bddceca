"""Model descriptions (content/Models/*.json) turned into meshes.

A model is a list of shapes, each one of
  loft      {"spine": [[x,y,z]...], "profile": [[t, half_width, half_height, lift?]...]}
  ellipsoid {"at": [x,y,z], "radii": [rx,ry,rz], "rotation": [deg x,y,z]}
  horn      {"base": [...], "tip": [...], "radius": r, "bend": [...]}   (also spikes, claws, teeth)
  plate     {"base": [...], "tip": [...], "width": w, "thickness": t, "side": [x,y,z]}
  row       {"of": "horn"|"stake"|"plate", "path": [[...]...], "count": n, "sizes": [...], "dir": [...]}
  eye       {"at": [...], "radius": r, "iris": colour, "look": [...]}
  block     {"at": [...], "size": [x,y,z], "rotation": [...], "bevel": b}   (flat faces: stones, steps)
  masonry   {"from": [...], "to": [...], "height": h, "thickness": t, "courses": n, "block": length,
             "seed": s, "vary": shade spread, "gap": joint}   (courses of blocks, joints staggered)
with "paint" (a colour or a pattern, see paint.py) and "mirror": true for a copy across x = 0.
"""
import math
import random

import geometry as g
from paint import PaintError, make_paint


class ModelError(ValueError):
    pass


def vec(shape, key, where, default=None):
    v = shape.get(key, default)
    if not (isinstance(v, (list, tuple)) and len(v) == 3 and all(isinstance(x, (int, float)) for x in v)):
        raise ModelError("%s: \"%s\" must be three numbers, not %r" % (where, key, v))
    return tuple(float(x) for x in v)


def num(shape, key, where, default=None):
    v = shape.get(key, default)
    if not isinstance(v, (int, float)) or isinstance(v, bool) or not math.isfinite(v):
        raise ModelError("%s: \"%s\" must be a number, not %r" % (where, key, v))
    return float(v)


def build_loft(s, where, paint):
    spine = s.get("spine")
    if not isinstance(spine, list) or len(spine) < 2:
        raise ModelError("%s: a loft needs a \"spine\" of at least two points" % where)
    pts = [vec({"p": p}, "p", where + ".spine") for p in spine]
    profile = s.get("profile")
    if not isinstance(profile, list) or not profile or any(
            not isinstance(k, list) or len(k) not in (3, 4) for k in profile):
        raise ModelError("%s: \"profile\" must be keys [t, half_width, half_height, lift?]" % where)
    if any(a[0] > b[0] for a, b in zip(profile, profile[1:])):
        raise ModelError("%s: profile keys must be in order of t" % where)
    caps = s.get("caps", [1.0, 1.0])
    return g.loft(pts, profile, paint, samples=int(s.get("samples", 14)), segments=int(s.get("segments", 12)),
                  up=vec(s, "up", where, [0, 1, 0]), caps=(float(caps[0]), float(caps[1])),
                  squareness=num(s, "squareness", where, 1.0))


def build_ellipsoid(s, where, paint):
    return g.ellipsoid(vec(s, "at", where), vec(s, "radii", where), paint, rotation=vec(s, "rotation", where, [0, 0, 0]),
                       segments=int(s.get("segments", 10)), samples=int(s.get("samples", 7)))


def build_horn(s, where, paint):
    return g.horn(vec(s, "base", where), vec(s, "tip", where), num(s, "radius", where), paint,
                  bend=vec(s, "bend", where, [0, 0, 0]), segments=int(s.get("segments", 8)),
                  flat=num(s, "flat", where, 1.0))


def leaf(t, pointed):
    """Half-width of a plate at height t: full near the base, rounding to a point or a lobe."""
    return math.sin(math.pi * min(1.0, 0.12 + 0.88 * t)) ** (0.7 if pointed else 0.5) * (1 - 0.3 * t)


def build_plate(s, where, paint):
    base, tip = vec(s, "base", where), vec(s, "tip", where)
    width, thick = num(s, "width", where), num(s, "thickness", where, 0.06)
    pointed = bool(s.get("pointed", True))
    keys = [[i / 6, width * 0.5 * max(0.05, leaf(i / 6, pointed)), thick * max(0.25, 1 - i / 7)] for i in range(7)]
    mid = g.add(g.lerp3(base, tip, 0.5), vec(s, "bend", where, [0, 0, 0]))
    return g.loft([base, mid, tip], keys, paint, samples=int(s.get("samples", 8)), segments=int(s.get("segments", 8)),
                  up=vec(s, "side", where, [1, 0, 0]), caps=(0.5, 0.3), cap_rings=2)


def path_points(s, where, count):
    path = s.get("path")
    if not isinstance(path, list) or len(path) < 2:
        raise ModelError("%s: a row needs a \"path\" of at least two points" % where)
    pts = [vec({"p": p}, "p", where + ".path") for p in path]
    return g.catmull_rom(pts, count) if count > 1 else [pts[0]]


def sizes_of(s, where, count):
    sizes = s.get("sizes", [1.0])
    if not isinstance(sizes, list) or not sizes:
        raise ModelError("%s: \"sizes\" must be a list of numbers" % where)
    if count == 1:
        return [float(sizes[0])]
    keys = [[i / max(1, len(sizes) - 1), float(v)] for i, v in enumerate(sizes)]
    return [g.smooth_profile(keys, i / (count - 1))[0] for i in range(count)]


def build_row(s, where, paint):
    count = int(s.get("count", 5))
    if count < 1 or count > 64:
        raise ModelError("%s: a row holds 1 to 64 pieces, not %d" % (where, count))
    kind = s.get("of", "horn")
    direction = vec(s, "dir", where, [0, 1, 0])
    radius = num(s, "radius", where, 0.25)
    lean = vec(s, "lean", where, [0, 0, 0])
    mesh = g.Mesh()
    for p, size in zip(path_points(s, where, count), sizes_of(s, where, count)):
        tip = g.add(p, g.mul(direction, size))
        if kind == "horn":
            mesh.extend(g.horn(p, tip, radius * size, paint, bend=g.mul(lean, size), segments=int(s.get("segments", 6)),
                               samples=int(s.get("samples", 4)), flat=num(s, "flat", where, 1.0)))
        elif kind == "stake":  # a post with a pointed top (palisades, fences)
            mesh.extend(g.loft([p, tip], [[0, radius * size, radius * size], [1, radius * size, radius * size]], paint,
                               samples=2, segments=int(s.get("segments", 6)), caps=(0.0, 1.8), cap_rings=2))
        elif kind == "plate":
            mesh.extend(build_plate({"base": list(p), "tip": list(tip), "width": radius * size * 2,
                                     "thickness": num(s, "thickness", where, 0.06), "side": s.get("side", [1, 0, 0]),
                                     "bend": list(g.mul(lean, size)), "pointed": s.get("pointed", True),
                                     "samples": s.get("samples", 8), "segments": s.get("segments", 8)},
                                    where, paint))
        else:
            raise ModelError("%s: a row is of \"horn\", \"stake\" or \"plate\", not %r" % (where, kind))
    return mesh


def build_eye(s, where, paint):
    at, r = vec(s, "at", where), num(s, "radius", where)
    look = g.normalize(vec(s, "look", where, [0.35, 0.1, 1]))
    fine = s.get("detail", "high") != "low"  # low: no glint, fewer rings (crowds of small foes)
    iris = make_paint(s.get("iris", "#F2C23A"), where + ".iris")
    pupil = make_paint({"color": s.get("pupil", "#111111"), "ao": 0}, where + ".pupil")
    mesh = g.ellipsoid(at, (r, r, r), iris, segments=8 if fine else 6, samples=5 if fine else 4)
    yaw = math.degrees(math.atan2(look[0], look[2]))
    pitch = -math.degrees(math.asin(max(-1.0, min(1.0, look[1]))))
    mesh.extend(g.ellipsoid(g.add(at, g.mul(look, r * 0.72)), (r * 0.42, r * 0.62, r * 0.35), pupil,
                            rotation=(pitch, yaw, 0), segments=6 if fine else 5, samples=4 if fine else 3))
    if fine:
        glint = make_paint({"color": "#FFFFFF", "ao": 0}, where + ".glint")
        mesh.extend(g.ellipsoid(g.add(at, g.add(g.mul(look, r * 0.9), (0, r * 0.3, 0))), (r * 0.16,) * 3, glint,
                                segments=4, samples=3))
    return mesh


def build_block(s, where, paint):
    size = vec(s, "size", where)
    if min(size) <= 0:
        raise ModelError("%s: a block's \"size\" must be positive, not %r" % (where, list(size)))
    return g.block(vec(s, "at", where), size, paint, rotation=vec(s, "rotation", where, [0, 0, 0]),
                   bevel=num(s, "bevel", where, 0.0), shade=num(s, "shade", where, 1.0),
                   bottom=bool(s.get("bottom", True)))


def build_masonry(s, where, paint):
    """Courses of blocks laid from `from` to `to` (a level line: the wall's foot), each course
    starting half a block further along than the one below, so the joints are staggered."""
    start, end = vec(s, "from", where), vec(s, "to", where)
    run = g.sub(end, start)
    length = math.hypot(run[0], run[2])
    height, thick = num(s, "height", where), num(s, "thickness", where)
    courses, typical = int(num(s, "courses", where, 3)), num(s, "block", where, 1.5)
    if length <= 0 or height <= 0 or thick <= 0 or typical <= 0 or not 1 <= courses <= 16:
        raise ModelError("%s: masonry needs a level run, a positive height, thickness and block, "
                         "and 1 to 16 courses" % where)
    if length / typical * courses > 200:
        raise ModelError("%s: masonry of more than 200 blocks" % where)
    rng = random.Random(int(num(s, "seed", where, 1)))
    vary, bevel, jitter = num(s, "vary", where, 0.1), num(s, "bevel", where, 0.0), num(s, "jitter", where, 0.05)
    gap = num(s, "gap", where, 0.0)
    yaw = -math.degrees(math.atan2(run[2], run[0]))
    mesh = g.Mesh()
    if gap > 0:  # mortar: a darker core behind the blocks shows through the joints
        mesh.extend(g.block((length / 2, start[1] + height / 2, 0), (length, height, max(0.05, thick - 4 * gap)), paint,
                            shade=0.5, bottom=False).placed((start[0], 0, start[2]), (0, yaw, 0)))
    course = height / courses
    for c in range(courses):
        x = -rng.uniform(0.3, 0.7) * typical if c % 2 else 0.0
        while x < length - 1e-3:
            w = typical * rng.uniform(0.7, 1.3)
            a, b = max(0.0, x), min(length, x + w)
            if b - a > 0.15 * typical:
                depth = thick + rng.uniform(-jitter, jitter)
                local = ((a + b) / 2, start[1] + course * (c + 0.5) - gap / 2, rng.uniform(-jitter, jitter) * 0.5)
                piece = g.block(local, (b - a - gap, course - gap, depth), paint, bevel=bevel,
                                shade=1.0 + rng.uniform(-vary, vary), bottom=False)
                mesh.extend(piece.placed((start[0], 0, start[2]), (0, yaw, 0)))
            x += w
    return mesh


BUILDERS = {"loft": build_loft, "ellipsoid": build_ellipsoid, "horn": build_horn, "plate": build_plate,
            "row": build_row, "eye": build_eye, "block": build_block, "masonry": build_masonry}


def build_shape(shape, where):
    if not isinstance(shape, dict):
        raise ModelError("%s: a shape is an object" % where)
    kind = shape.get("shape")
    if kind not in BUILDERS:
        raise ModelError("%s: unknown shape %r (one of %s)" % (where, kind, ", ".join(sorted(BUILDERS))))
    try:
        paint = make_paint(shape.get("paint", "#FFFFFF"), where + ".paint")
        mesh = BUILDERS[kind](shape, where, paint)
    except PaintError as e:
        raise ModelError(str(e)) from None
    except (TypeError, KeyError, IndexError) as e:
        raise ModelError("%s: %s" % (where, e)) from None
    if shape.get("mirror"):
        mesh.extend(mesh.mirrored_x())
    return mesh


def build_model(desc, where):
    shapes = desc.get("shapes") if isinstance(desc, dict) else None
    if not isinstance(shapes, list) or not shapes:
        raise ModelError("%s: a model needs a non-empty \"shapes\" list" % where)
    mesh = g.Mesh()
    for i, s in enumerate(shapes):
        mesh.extend(build_shape(s, "%s.shapes[%d]%s" % (where, i, "(" + s["name"] + ")" if isinstance(s, dict) and "name" in s else "")))
    return mesh
