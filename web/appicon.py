"""The app's icon, drawn here (no art files): a dinosaur's head in profile with a row of
back plates, on the game's dark green. Written as PNGs at the sizes the manifest lists."""
import os
import struct
import zlib

SIZES = (192, 512)
BACK = (29, 43, 31)
PANEL = (58, 125, 68)
SKIN = (236, 170, 62)
PLATE = (214, 92, 52)
EYE = (25, 25, 25)


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def colour_at(x, y, inset):
    """The colour at (x, y) in unit coordinates; `inset` shrinks the drawing into the
    safe circle of a maskable icon."""
    x, y = 0.5 + (x - 0.5) / inset, 0.5 + (y - 0.5) / inset
    if inside_ellipse(x, y, 0.62, 0.33, 0.03, 0.03):
        return EYE
    head = inside_ellipse(x, y, 0.58, 0.36, 0.17, 0.12)
    snout = inside_ellipse(x, y, 0.72, 0.42, 0.16, 0.075)
    # The neck leans back from the head to the bottom left.
    t = (y - 0.40) / 0.48
    neck = 0.0 <= t <= 1.0 and 0.44 - 0.14 * t <= x <= 0.64 - 0.10 * t
    if head or snout or neck:
        return SKIN
    # Plates along the back of the neck, pointing away from it.
    plates = []
    for i in range(4):
        t0, t1 = 0.05 + 0.22 * i, 0.22 + 0.22 * i
        a = (0.44 - 0.14 * t0, 0.40 + 0.48 * t0)
        b = (0.44 - 0.14 * t1, 0.40 + 0.48 * t1)
        tip = ((a[0] + b[0]) / 2 - 0.10, (a[1] + b[1]) / 2 - 0.03)
        plates.append((a, b, tip))
    if any(inside_triangle(x, y, *t) for t in plates):
        return PLATE
    r = 0.18
    cx, cy = min(max(x, r + 0.06), 0.94 - r), min(max(y, r + 0.06), 0.94 - r)
    if inset == 1.0 and (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return BACK
    return PANEL


def draw(size, inset=1.0, samples=2):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size, inset)
                    acc = [a + b for a, b in zip(acc, c)]
            n = samples * samples
            row += bytes(v // n for v in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def write_icons(folder):
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(folder, "icon-%d.png" % size), "wb") as f:
            f.write(png(size, draw(size, samples=2 if size <= 192 else 1)))
    with open(os.path.join(folder, "icon-maskable-512.png"), "wb") as f:
        f.write(png(512, draw(512, inset=0.8, samples=1)))
