"""A small software renderer for the part icons: the part's meshes seen from a three-quarter
view, flat-lit with a rim light and outlined, on a badge in the family colour of its kind.
Pure Python, deterministic, no GL context needed at build time."""
import math
import struct
import zlib

import geometry as g

SIZE = 128
SS = 2  # supersampling factor


def view_axes(yaw, pitch):
    y, p = math.radians(yaw), math.radians(pitch)
    forward = (math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p))  # from the eye into the scene
    right = g.normalize(g.cross((0, 1, 0), forward))
    up = g.cross(forward, right)
    return right, up, forward


def render(triangles, yaw=-120.0, pitch=22.0, light=(0.45, 0.8, -0.35), fill=0.8):
    """triangles: list of (p0, p1, p2, colour) in world space. Returns an RGBA float image
    (SIZE*SS square) of the model alone, transparent around it."""
    n = SIZE * SS
    right, up, forward = view_axes(yaw, pitch)
    light = g.normalize(light)
    proj = []
    for a, b, c, col in triangles:
        proj.append(([(g.dot(p, right), g.dot(p, up), g.dot(p, forward)) for p in (a, b, c)], col, (a, b, c)))
    if not proj:
        return [[None] * n for _ in range(n)]
    xs = [v[0] for t in proj for v in t[0]]
    ys = [v[1] for t in proj for v in t[0]]
    span = max(max(xs) - min(xs), max(ys) - min(ys), 1e-6)
    scale = n * fill / span
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    depth = [[math.inf] * n for _ in range(n)]
    image = [[None] * n for _ in range(n)]
    for verts, col, world in proj:
        normal = g.normalize(g.cross(g.sub(world[1], world[0]), g.sub(world[2], world[0])))
        if g.dot(normal, forward) > 0:  # facing away
            continue
        lambert = max(0.0, g.dot(normal, light))
        rim = max(0.0, 1 - abs(g.dot(normal, forward))) ** 3
        shade = 0.48 + 0.62 * lambert
        colour = tuple(min(1.0, c * shade + 0.28 * rim) for c in col)
        pts = [((v[0] - cx) * scale + n / 2, n / 2 - (v[1] - cy) * scale, v[2]) for v in verts]
        fill_triangle(pts, colour, depth, image, n)
    return image


def fill_triangle(pts, colour, depth, image, n):
    (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = pts
    area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
    if abs(area) < 1e-9:
        return
    lo_x, hi_x = max(0, int(min(x0, x1, x2))), min(n - 1, int(max(x0, x1, x2)) + 1)
    lo_y, hi_y = max(0, int(min(y0, y1, y2))), min(n - 1, int(max(y0, y1, y2)) + 1)
    inv = 1.0 / area
    for py in range(lo_y, hi_y + 1):
        sy = py + 0.5
        row_d, row_i = depth[py], image[py]
        for px in range(lo_x, hi_x + 1):
            sx = px + 0.5
            w0 = ((x1 - sx) * (y2 - sy) - (x2 - sx) * (y1 - sy)) * inv
            w1 = ((x2 - sx) * (y0 - sy) - (x0 - sx) * (y2 - sy)) * inv
            w2 = 1 - w0 - w1
            if w0 < 0 or w1 < 0 or w2 < 0:
                continue
            z = w0 * z0 + w1 * z1 + w2 * z2
            if z < row_d[px]:
                row_d[px] = z
                row_i[px] = colour


def hsv(h, s, v):
    c = v * s
    x = c * (1 - abs((h / 60.0) % 2 - 1))
    m = v - c
    r, gg, b = [(c, x, 0), (x, c, 0), (0, c, x), (0, x, c), (x, 0, c), (c, 0, x)][int(h // 60) % 6]
    return (r + m, gg + m, b + m)


def badge_distance(x, y, n):
    half, r = n / 2 - 6 * SS, 22 * SS
    qx, qy = abs(x - n / 2) - (half - r), abs(y - n / 2) - (half - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def compose(model, hue):
    """The model on a rounded badge with a rim, a gloss and a dark outline; RGBA bytes."""
    n = SIZE * SS
    top, bottom, rim = hsv(hue, 0.35, 0.98), hsv(hue, 0.6, 0.72), hsv(hue, 0.6, 0.35)
    mask = [[model[y][x] is not None for x in range(n)] for y in range(n)]
    out = bytearray()
    full = []
    for y in range(n):
        row = []
        for x in range(n):
            d = badge_distance(x + 0.5, y + 0.5, n)
            if d > 0:
                row.append((0.0, 0.0, 0.0, 0.0))
                continue
            t = y / n
            c = g.lerp3(top, bottom, t) if d < -6 * SS else rim
            if y < n * 0.42 and d < -10 * SS:
                c = g.lerp3(c, (1, 1, 1), 0.15)
            if model[y][x] is not None:
                c = model[y][x]
            elif near(mask, x, y, 3 * SS, n):
                c = (0.08, 0.07, 0.06)
            elif near(mask, x - 2 * SS, y - 3 * SS, 1, n):
                c = g.lerp3(c, (0, 0, 0), 0.25)  # drop shadow below and right of the model
            row.append((c[0], c[1], c[2], 1.0))
        full.append(row)
    for y in range(SIZE):
        for x in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for dy in range(SS):
                for dx in range(SS):
                    p = full[y * SS + dy][x * SS + dx]
                    acc[0] += p[0] * p[3]
                    acc[1] += p[1] * p[3]
                    acc[2] += p[2] * p[3]
                    acc[3] += p[3]
            a = acc[3]
            rgb = [c / a if a > 0 else 0.0 for c in acc[:3]]
            out += bytes(int(round(min(1.0, max(0.0, v)) * 255)) for v in rgb + [a / (SS * SS)])
    return bytes(out)


def near(mask, x, y, r, n):
    for dy in range(-r, r + 1, max(1, r // 2)):
        yy = y + dy
        if 0 <= yy < n:
            row = mask[yy]
            for dx in range(-r, r + 1, max(1, r // 2)):
                xx = x + dx
                if 0 <= xx < n and row[xx]:
                    return True
    return False


def png(width, height, rgba):
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
