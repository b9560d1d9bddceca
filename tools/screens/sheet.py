"""A contact sheet: every screenshot shrunk to a quarter, in rows of six on a dark ground."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import png  # noqa: E402

SHRINK = 4
COLUMNS = 6
GAP = 8


def shrink(img):
    w, h = img.width // SHRINK, img.height // SHRINK
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            acc, n = [0, 0, 0], 0
            for dy in range(0, SHRINK, 2):
                for dx in range(0, SHRINK, 2):
                    p = img.pixel(x * SHRINK + dx, y * SHRINK + dy)
                    acc = [a + b for a, b in zip(acc, p)]
                    n += 1
            row += bytes(a // n for a in acc)
        rows.append(row)
    return w, h, rows


def write(path, shots):
    tiles = [shrink(png.read(s)) for s in shots]
    if not tiles:
        return
    tw = max(t[0] for t in tiles)
    th = max(t[1] for t in tiles)
    cols = min(COLUMNS, len(tiles))
    nrows = (len(tiles) + cols - 1) // cols
    width, height = cols * (tw + GAP) + GAP, nrows * (th + GAP) + GAP
    canvas = [bytearray(b"\x20\x22\x28" * width) for _ in range(height)]
    for i, (w, h, rows) in enumerate(tiles):
        ox, oy = GAP + (i % cols) * (tw + GAP), GAP + (i // cols) * (th + GAP)
        for y in range(h):
            canvas[oy + y][ox * 3:(ox + w) * 3] = rows[y]
    save_rgb(path, width, height, canvas)


def save_rgb(path, width, height, rows):
    """Writes rows of RGB bytes as a PNG."""
    raw = b"".join(b"\0" + bytes(r) for r in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def strip(path, shots, box):
    """One row of the same box (x0, y0, x1, y1) cut from each screenshot, at full size."""
    x0, y0, x1, y1 = box
    imgs = [png.read(s) for s in shots]
    w = len(imgs) * (x1 - x0 + GAP) + GAP
    canvas = [bytearray(b"\x20\x22\x28" * w) for _ in range(y1 - y0 + 2 * GAP)]
    for i, img in enumerate(imgs):
        ox = GAP + i * (x1 - x0 + GAP)
        for y in range(y0, y1):
            row = bytearray()
            for x in range(x0, x1):
                row += bytes(img.pixel(x, y)[:3])
            canvas[GAP + y - y0][ox * 3:(ox + x1 - x0) * 3] = row
    save_rgb(path, w, len(canvas), canvas)
