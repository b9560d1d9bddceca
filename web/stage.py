#!/usr/bin/env python3
"""Stages the browser build's site: the game's files, its data packed for the page's file
system (sounds as Ogg Vorbis, fonts cut to the glyphs the game can show), the page, the web
app manifest with its icons, a service worker that keeps every file for offline starts, and
a gzip copy of each file for the server."""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import appicon  # noqa: E402

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONTS = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
# The rounded face of titles and buttons, staged beside the others (where the game looks for it).
DISPLAY_FONT = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
# Content the build reads and the game does not (the model generator's descriptions).
BUILD_ONLY_CONTENT = ("Models",)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
GENERATED = ("Icons", "Flags", "Models", "NavMeshes", "Sounds")
# Where each staged folder lies in the page's file system.
MOUNTS = (("content", "/content"), ("generated", "/generated"), ("fonts", FONT_DIR))


def fresh(src, dst):
    return os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(src)


def sync_tree(src, dst, convert=None, skip=()):
    """Copies src to dst (only what changed), dropping what src no longer has. `convert`
    maps a file name to (new name, function writing it) for files staged in another form;
    `skip` names top-level folders of src that stay out."""
    wanted = set()
    for folder, _, files in os.walk(src):
        rel = os.path.relpath(folder, src)
        if rel.split(os.sep)[0] in skip:
            continue
        os.makedirs(os.path.join(dst, rel), exist_ok=True)
        for name in files:
            if name.endswith(".stamp"):
                continue
            source = os.path.join(folder, name)
            make = None
            if convert:
                name, make = convert(name)
            target = os.path.normpath(os.path.join(dst, rel, name))
            wanted.add(target)
            if not fresh(source, target):
                (make or shutil.copy2)(source, target)
    for folder, _, files in os.walk(dst, topdown=False):
        for name in files:
            path = os.path.normpath(os.path.join(folder, name))
            if path not in wanted:
                os.remove(path)
        if not os.listdir(folder):
            os.rmdir(folder)


def to_ogg(name):
    if not name.endswith(".wav"):
        return name, None

    def encode(src, dst):
        # The clips are synthesised and short and play on a phone's speaker: quality 1 for
        # music (about 80 kbit/s) and 0 for effects keep them clean at a third of the size.
        quality = "1" if os.sep + "Musics" + os.sep in src else "0"
        subprocess.run(["oggenc", "-Q", "-q", quality, "-o", dst, src], check=True)

    return name[:-4] + ".ogg", encode


def _png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def smaller_png(name):
    """PNGs as our generators write them, their pixels deflated again at the highest level
    (the writers favour speed); the pixels are the same."""
    if not name.endswith(".png"):
        return name, None

    def write(src, dst):
        with open(src, "rb") as f:
            data = f.read()
        if data[:8] != PNG_SIGNATURE:
            raise ValueError("%s: not a PNG" % src)
        pos, others, idat = 8, [], b""
        while pos + 8 <= len(data):
            (length,) = struct.unpack(">I", data[pos:pos + 4])
            kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
            pos += 12 + length
            if kind == b"IDAT":
                idat += body
            else:
                others.append((kind, body))
        packed = zlib.compress(zlib.decompress(idat), 9)
        out = PNG_SIGNATURE
        for kind, body in others:
            if kind == b"IEND":
                out += _png_chunk(b"IDAT", packed)
            out += _png_chunk(kind, body)
        with open(dst, "wb") as f:
            f.write(out if len(out) < len(data) else data)

    return name, write


def used_text(roots):
    """Every character the game can draw: printable ASCII and Latin-1 for typed names, and
    whatever the content and the game's sources spell."""
    chars = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in files:
                if name.endswith((".json", ".cpp", ".h")):
                    with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                        chars |= set(f.read())
    return "".join(sorted(c for c in chars if c >= " "))


def subset_fonts(out, text_roots, work):
    os.makedirs(out, exist_ok=True)
    text_file = os.path.join(work, "glyphs.txt")
    text = used_text(text_roots)
    old = open(text_file, encoding="utf-8").read() if os.path.exists(text_file) else None
    if old != text:
        with open(text_file, "w", encoding="utf-8") as f:
            f.write(text)
    for src in [os.path.join(FONT_DIR, f) for f in FONTS] + [DISPLAY_FONT]:
        dst = os.path.join(out, os.path.basename(src))
        if fresh(src, dst) and fresh(text_file, dst):
            continue
        subprocess.run(["pyftsubset", src, "--text-file=" + text_file, "--output-file=" + dst,
                        "--layout-features=kern", "--no-hinting", "--desubroutinize"], check=True)


# Chinese, Japanese and Korean glyphs stay out of the packed data: each language's own face,
# cut to the characters of its texts, is a file of the site that the page fetches when the
# language is chosen or detected (the game shows English until it is there).
CJK_FONTS = {"JA": 0, "KO": 1, "ZH-HANS": 2}  # face of Debian's Noto Sans CJK collection
CJK_DIR = "/usr/share/fonts/opentype/noto"
ON_DEMAND = "fonts"  # the site folder of these files


def subset_script_fonts(content, out, work):
    os.makedirs(out, exist_ok=True)
    for code, index in CJK_FONTS.items():
        table = os.path.join(content, "Localization", code + ".json")
        with open(table, encoding="utf-8") as f:
            texts = json.load(f)
        chars = set(texts["name"]) | set("".join(texts["texts"].values())) | set("0123456789")
        text_file = os.path.join(work, "glyphs-%s.txt" % code)
        with open(text_file, "w", encoding="utf-8") as f:
            f.write("".join(sorted(chars)))
        # The regular cut only (the game thickens it for bold texts); each face of the
        # collection maps its language's own forms, so no layout tables are needed.
        src = os.path.join(CJK_DIR, "NotoSansCJK-Regular.ttc")
        dst = os.path.join(out, "%s-Regular.otf" % code)
        if fresh(src, dst) and fresh(table, dst):
            continue
        subprocess.run(["pyftsubset", src, "--font-number=%d" % index, "--text-file=" + text_file,
                        "--output-file=" + dst, "--no-hinting", "--desubroutinize", "--layout-features="],
                       check=True)


def pack(args, work, site):
    cmd = [sys.executable, args.packager, os.path.join(site, "dinoforge.data"),
           "--js-output=" + os.path.join(site, "dinoforge-data.js")]
    cmd += ["--preload"] + ["%s@%s" % (os.path.join(work, folder), mount) for folder, mount in MOUNTS]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def write_manifest(site):
    icons = [{"src": "icons/icon-%d.png" % s, "sizes": "%dx%d" % (s, s), "type": "image/png"}
             for s in appicon.SIZES]
    icons.append({"src": "icons/icon-maskable-512.png", "sizes": "512x512", "type": "image/png",
                  "purpose": "maskable"})
    manifest = {"name": "Dinoforge", "short_name": "Dinoforge", "start_url": "./index.html",
                "scope": "./", "display": "fullscreen", "orientation": "portrait",
                "background_color": "#1d2b1f", "theme_color": "#1d2b1f", "icons": icons}
    with open(os.path.join(site, "manifest.webmanifest"), "w") as f:
        json.dump(manifest, f, indent=1)


def site_files(site):
    out = []
    for folder, _, files in os.walk(site):
        for name in files:
            if name.endswith(".gz") or name == "sw.js":
                continue
            if os.path.relpath(folder, site).split(os.sep)[0] == ON_DEMAND:
                continue  # kept by the service worker when first fetched
            out.append(os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/"))
    return sorted(out)


def write_service_worker(page, site):
    files = site_files(site)
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode())
        with open(os.path.join(site, name), "rb") as f:
            digest.update(f.read())
    with open(os.path.join(page, "sw.js")) as f:
        template = f.read()
    text = template.replace("__VERSION__", digest.hexdigest()[:16]).replace(
        "__FILES__", json.dumps(["./"] + files))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(text)
    return digest.hexdigest()[:16]


def gzip_all(site):
    total = 0
    for folder, _, files in os.walk(site):
        for name in files:
            if name.endswith(".gz"):
                continue
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            packed = gzip.compress(data, 9, mtime=0)
            total += len(packed)
            with open(path + ".gz", "wb") as f:
                f.write(packed)
    return total


def main():
    p = argparse.ArgumentParser(description=__doc__)
    for name in ("content", "generated", "game", "page", "work", "site", "packager"):
        p.add_argument("--" + name, required=True)
    args = p.parse_args()
    work, site = os.path.abspath(args.work), os.path.abspath(args.site)
    os.makedirs(work, exist_ok=True)
    sync_tree(args.content, os.path.join(work, "content"), skip=BUILD_ONLY_CONTENT)
    for folder in GENERATED:
        sync_tree(os.path.join(args.generated, folder), os.path.join(work, "generated", folder),
                  to_ogg if folder == "Sounds" else smaller_png)
    subset_fonts(os.path.join(work, "fonts"), [args.content, os.path.join(args.page, "..", "game"),
                                               os.path.join(args.page, "..", "engine", "ui")], work)
    if os.path.exists(site):
        shutil.rmtree(site)
    os.makedirs(os.path.join(site, "icons"))
    pack(args, work, site)
    for name in ("dinoforge.js", "dinoforge.wasm"):
        shutil.copy2(os.path.join(args.game, name), site)
    shutil.copy2(os.path.join(args.page, "index.html"), site)
    appicon.write_icons(os.path.join(site, "icons"))
    subset_script_fonts(args.content, os.path.join(site, ON_DEMAND), work)
    write_manifest(site)
    version = write_service_worker(args.page, site)
    total = gzip_all(site)
    on_demand = sum(os.path.getsize(os.path.join(site, ON_DEMAND, n))
                    for n in os.listdir(os.path.join(site, ON_DEMAND)) if n.endswith(".gz"))
    print("web: site %s (version %s), %d KB gzip at first load, %d KB more fetched on demand"
          % (site, version, (total - on_demand) // 1024, on_demand // 1024))


if __name__ == "__main__":
    main()
