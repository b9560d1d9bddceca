"""Triangle meshes with per-vertex colours, and the lofted surfaces every model is made of.

A loft sweeps an elliptical ring along a smooth spine (a Catmull-Rom curve through control
points), the ring's half-width and half-height following a radius profile; both ends are
closed by rounded caps. Horns, plates, sails, frills, limbs and eyes are lofts too, with
other profiles and ring orientations.
"""
import math

# ---------------------------------------------------------------- vectors (tuples of 3 floats)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def normalize(a):
    n = length(a)
    return mul(a, 1.0 / n) if n > 1e-12 else (0.0, 0.0, 0.0)


def lerp(a, b, t):
    return a + (b - a) * t


def lerp3(a, b, t):
    return tuple(lerp(x, y, t) for x, y in zip(a, b))


def euler_matrix(deg):
    """Rotation matrix (rows) for Euler angles in degrees applied Z, then X, then Y."""
    x, y, z = (math.radians(d) for d in deg)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = ((1, 0, 0), (0, cx, -sx), (0, sx, cx))
    ry = ((cy, 0, sy), (0, 1, 0), (-sy, 0, cy))
    rz = ((cz, -sz, 0), (sz, cz, 0), (0, 0, 1))
    return matmul(ry, matmul(rx, rz))


def matmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def apply(m, v):
    return (dot(m[0], v), dot(m[1], v), dot(m[2], v))


# ---------------------------------------------------------------- meshes


class Mesh:
    def __init__(self):
        self.positions = []
        self.colors = []  # (r, g, b) in 0..1
        self.indices = []

    def vertex(self, p, c):
        self.positions.append(tuple(p))
        self.colors.append(tuple(c))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        if a != b and b != c and a != c:
            self.indices += [a, b, c]

    def extend(self, other):
        base = len(self.positions)
        self.positions += other.positions
        self.colors += other.colors
        self.indices += [i + base for i in other.indices]
        return self

    @property
    def triangle_count(self):
        return len(self.indices) // 3

    def bounds(self):
        lo = tuple(min(p[i] for p in self.positions) for i in range(3))
        hi = tuple(max(p[i] for p in self.positions) for i in range(3))
        return lo, hi

    def transformed(self, fn, flip=False):
        out = Mesh()
        out.positions = [fn(p) for p in self.positions]
        out.colors = list(self.colors)
        out.indices = list(self.indices)
        if flip:
            for t in range(0, len(out.indices), 3):
                out.indices[t + 1], out.indices[t + 2] = out.indices[t + 2], out.indices[t + 1]
        return out

    def mirrored_x(self):
        return self.transformed(lambda p: (-p[0], p[1], p[2]), flip=True)

    def placed(self, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1)):
        m = euler_matrix(rotation)
        flip = scale[0] * scale[1] * scale[2] < 0
        return self.transformed(lambda p: add(apply(m, (p[0] * scale[0], p[1] * scale[1], p[2] * scale[2])),
                                              position), flip=flip)

    def normals(self):
        """Smooth normals: the area-weighted mean of the faces around each vertex."""
        acc = [[0.0, 0.0, 0.0] for _ in self.positions]
        p = self.positions
        for t in range(0, len(self.indices), 3):
            a, b, c = self.indices[t:t + 3]
            n = cross(sub(p[b], p[a]), sub(p[c], p[a]))
            for i in (a, b, c):
                acc[i][0] += n[0]
                acc[i][1] += n[1]
                acc[i][2] += n[2]
        out = []
        for v in acc:
            n = normalize(v)
            out.append(n if n != (0.0, 0.0, 0.0) else (0.0, 1.0, 0.0))
        return out


# ---------------------------------------------------------------- curves


def catmull_rom(points, samples):
    """`samples` points spaced evenly by arc length along a curve through `points`."""
    pts = [tuple(p) for p in points]
    if len(pts) == 1:
        return [pts[0]] * samples
    ext = [sub(mul(pts[0], 2), pts[1])] + pts + [sub(mul(pts[-1], 2), pts[-2])]
    dense = []
    steps = 24
    for i in range(1, len(ext) - 2):
        p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            dense.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                      + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(3)))
    dense.append(pts[-1])
    cum = [0.0]
    for a, b in zip(dense, dense[1:]):
        cum.append(cum[-1] + length(sub(b, a)))
    total = cum[-1] or 1.0
    out, j = [], 0
    for s in range(samples):
        target = total * s / (samples - 1)
        while j < len(cum) - 2 and cum[j + 1] < target:
            j += 1
        span = cum[j + 1] - cum[j]
        f = (target - cum[j]) / span if span > 1e-12 else 0.0
        out.append(lerp3(dense[j], dense[j + 1], min(1.0, max(0.0, f))))
    return out


def frames(spine, up_hint):
    """Tangent, right and up at every spine point, transported along the curve without twist."""
    tangents = []
    for i in range(len(spine)):
        a = spine[max(0, i - 1)]
        b = spine[min(len(spine) - 1, i + 1)]
        tangents.append(normalize(sub(b, a)))
    up = normalize(up_hint)
    right = normalize(cross(up, tangents[0]))
    if length(right) < 1e-6:  # the spine starts along the hint: any other side will do
        right = normalize(cross((0.0, 0.0, 1.0), tangents[0]))
        if length(right) < 1e-6:
            right = (1.0, 0.0, 0.0)
    out = []
    for t in tangents:
        right = normalize(sub(right, mul(t, dot(right, t))))
        out.append((t, right, cross(t, right)))
    return out


def smooth_profile(keys, t):
    """Values of a profile ([t, v...] keys sorted by t) at t, eased between keys."""
    if t <= keys[0][0]:
        return list(keys[0][1:])
    for a, b in zip(keys, keys[1:]):
        if t <= b[0]:
            span = b[0] - a[0]
            f = (t - a[0]) / span if span > 0 else 1.0
            f = f * f * (3 - 2 * f)
            return [lerp(x, y, f) for x, y in zip(a[1:], b[1:])]
    return list(keys[-1][1:])


# ---------------------------------------------------------------- lofts


class Ring:
    """Where a loft vertex sits: along the spine (t in 0..1) and around it (angle)."""
    __slots__ = ("t", "angle", "side")

    def __init__(self, t, angle, side):
        self.t, self.angle, self.side = t, angle, side


def loft(spine_points, profile, paint, samples=16, segments=12, up=(0, 1, 0), caps=(1.0, 1.0),
         cap_rings=3, squareness=1.0):
    """A closed tube along the spine.

    profile: keys [t, half_width, half_height] or [t, half_width, half_height, lift] (lift moves
    the ring centre along its up direction). paint(Ring, position) gives each vertex's colour.
    caps: how far each end bulges out, in units of its ring's smaller radius (0 = flat).
    """
    spine = catmull_rom(spine_points, samples)
    fr = frames(spine, up)
    mesh = Mesh()
    rings = []  # (centre, tangent, right, up, w, h, t)
    for i, (c, (t, r, u)) in enumerate(zip(spine, fr)):
        tt = i / (samples - 1)
        v = smooth_profile(profile, tt)
        w, h = max(v[0], 1e-4), max(v[1], 1e-4)
        lift = v[2] if len(v) > 2 else 0.0
        rings.append((add(c, mul(u, lift)), t, r, u, w, h, tt))

    def ring_at(centre, r, u, w, h, tt):
        ids = []
        for k in range(segments):
            a = 2 * math.pi * k / segments
            ca, sa = math.cos(a), math.sin(a)
            if squareness != 1.0:
                ca = math.copysign(abs(ca) ** (1 / squareness), ca)
                sa = math.copysign(abs(sa) ** (1 / squareness), sa)
            p = add(centre, add(mul(r, w * ca), mul(u, h * sa)))
            ids.append(mesh.vertex(p, paint(Ring(tt, a, math.sin(a)), p)))
        return ids

    def cap(end, sign):
        centre, t, r, u, w, h, tt = end
        bulge = caps[0 if sign < 0 else 1] * min(w, h)
        layers = []
        for j in range(1, cap_rings):
            phi = (math.pi / 2) * j / cap_rings
            s = math.cos(phi)
            layers.append(ring_at(add(centre, mul(t, sign * bulge * math.sin(phi))), r, u, w * s, h * s, tt))
        tip = add(centre, mul(t, sign * bulge))
        pole = mesh.vertex(tip, paint(Ring(tt, math.pi / 2, 0.0), tip))
        return layers, pole

    body = [ring_at(c, r, u, w, h, tt) for c, t, r, u, w, h, tt in rings]
    start_layers, start_pole = cap(rings[0], -1)
    end_layers, end_pole = cap(rings[-1], 1)
    order = list(reversed(start_layers)) + body + end_layers
    for ra, rb in zip(order, order[1:]):
        for k in range(segments):
            k1 = (k + 1) % segments
            mesh.triangle(ra[k], ra[k1], rb[k])
            mesh.triangle(ra[k1], rb[k1], rb[k])
    first, last = order[0], order[-1]
    for k in range(segments):
        k1 = (k + 1) % segments
        mesh.triangle(start_pole, first[k1], first[k])
        mesh.triangle(last[k], last[k1], end_pole)
    return mesh


def ellipsoid(centre, radii, paint, rotation=(0, 0, 0), segments=10, samples=7):
    """An ellipsoid: a loft along its local z whose rings follow the ellipse's outline."""
    rx, ry, rz = radii
    z0 = 0.9 * rz
    keys = []
    for i in range(samples):
        t = i / (samples - 1)
        z = lerp(-z0, z0, t)
        s = math.sqrt(max(0.0, 1 - (z / rz) ** 2))
        keys.append([t, rx * s, ry * s])
    end = math.sqrt(1 - 0.81) * min(rx, ry)
    bulge = (rz - z0) / end
    m = loft([(0, 0, -z0), (0, 0, z0)], keys, paint, samples=samples, segments=segments, caps=(bulge, bulge),
             cap_rings=2)
    return m.placed(centre, rotation)


def horn(base, tip, radius, paint, bend=(0, 0, 0), segments=8, samples=6, flat=1.0):
    """A tapering, optionally curved cone from `base` to `tip` (horns, spikes, claws, teeth)."""
    mid = add(lerp3(base, tip, 0.5), bend)
    axis = normalize(sub(tip, base))
    up = (0, 0, 1) if abs(axis[1]) > 0.9 else (0, 1, 0)
    keys = [[0.0, radius, radius * flat], [0.55, radius * 0.55, radius * 0.55 * flat], [1.0, radius * 0.04, radius * 0.04 * flat]]
    return loft([base, mid, tip], keys, paint, samples=samples, segments=segments, up=up, caps=(0.3, 0.2),
                cap_rings=2)


# ---------------------------------------------------------------- blocks

# The eight corners of a box as signs along its axes, and its six faces as corner numbers in
# counter-clockwise order seen from outside (with the face's axis and sign).
_CORNERS = [(sx, sy, sz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
_FACES = [(0, 1, (4, 6, 7, 5)), (0, -1, (0, 1, 3, 2)), (1, 1, (2, 3, 7, 6)), (1, -1, (0, 4, 5, 1)),
          (2, 1, (1, 5, 7, 3)), (2, -1, (0, 2, 6, 4))]


def block(centre, size, paint, rotation=(0, 0, 0), bevel=0.0, shade=1.0, bottom=True):
    """A box with flat faces (stone blocks, planks, steps). With a bevel, each face is inset by
    that much and joined to its neighbours by slanted strips and corner triangles, so edges
    catch the light. Paint sees t as the height within the block (0 bottom, 1 top) and side as
    the face's upward slant; `shade` darkens or lightens the whole block. Without `bottom` the
    face underneath is left out (blocks resting on the ground or on other blocks)."""
    half = [max(1e-4, s * 0.5) for s in size]
    b = max(0.0, min(bevel, 0.45 * min(size)))
    mesh = Mesh()

    def point(signs, inset_axes):
        return tuple(signs[i] * (half[i] - (b if i in inset_axes else 0.0)) for i in range(3))

    def colour(p, up):
        c = paint(Ring((p[1] + half[1]) / (2 * half[1]), 0.0, up), p)
        return tuple(min(1.0, x * shade) for x in c)

    def polygon(points, up):
        ids = [mesh.vertex(p, colour(p, up)) for p in points]
        for k in range(1, len(ids) - 1):
            mesh.triangle(ids[0], ids[k], ids[k + 1])

    for axis, sign, corners in _FACES:
        if not bottom and (axis, sign) == (1, -1):
            continue
        others = {0, 1, 2} - {axis}
        polygon([point(_CORNERS[c], others) for c in corners], float(sign) if axis == 1 else 0.0)
    if b > 0:
        # A strip along each edge: between the two faces that meet there.
        for axis, sign, corners in _FACES:
            for k in range(4):
                c0, c1 = _CORNERS[corners[k]], _CORNERS[corners[(k + 1) % 4]]
                # the edge runs along the axis where the two corners differ; the neighbouring
                # face lies along the remaining axis
                along = next(i for i in range(3) if c0[i] != c1[i])
                other = ({0, 1, 2} - {axis, along}).pop()
                if (axis, other) > (other, axis):
                    continue  # each edge once
                strip = [point(c0, {0, 1, 2} - {axis}), point(c0, {0, 1, 2} - {other}),
                         point(c1, {0, 1, 2} - {other}), point(c1, {0, 1, 2} - {axis})]
                up = 0.7 * (c0[1] if 1 in (axis, other) else 0.0)
                n = cross(sub(strip[1], strip[0]), sub(strip[2], strip[0]))
                outward = add(mul(_unit(axis), c0[axis]), mul(_unit(other), c0[other]))
                polygon(strip if dot(n, outward) > 0 else list(reversed(strip)), up)
        for c in _CORNERS:
            tri = [point(c, {1, 2}), point(c, {0, 2}), point(c, {0, 1})]
            n = cross(sub(tri[1], tri[0]), sub(tri[2], tri[0]))
            polygon(tri if dot(n, c) > 0 else list(reversed(tri)), 0.5 * c[1])
    return mesh.placed(centre, rotation)


def _unit(axis):
    return tuple(1.0 if i == axis else 0.0 for i in range(3))
