#!/usr/bin/env python3
"""Stages the browser build's site: the game's files, its data packed for the page's file
system (sounds as Ogg Vorbis, fonts cut to the glyphs the game can show), the page, the web
app manifest with its icons, a service worker that keeps every file for offline starts, and
a gzip copy of each file for the server.

The game's four files are named by their content (dinoforge.<16 hex>.wasm and so on), so a
page always loads the build it belongs to and a server may keep them for good; the page
carries their names and sizes (its download progress) and the hashes of its own scripts
(its Content-Security-Policy)."""
import argparse
import base64
import gzip
import hashlib
import json
import os
import re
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


# The page's files besides index.html: its own texts, its behaviour, the privacy page.
PAGE_FILES = ("messages.js", "page.js", "privacy.html")


# The page's texts are the game's texts of these keys, in every language of its tables.
PAGE_TEXT_PREFIX = "WEB_"
MESSAGES_MARK = "/* staged: WEB_ texts */ {}"


def page_texts(content):
    """The WEB_ texts of content/Localization by language code; a language lacking one that
    English has is an error naming both."""
    folder = os.path.join(content, "Localization")
    tables = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            table = json.load(f)
        tables[table["code"]] = {k: v for k, v in table["texts"].items() if k.startswith(PAGE_TEXT_PREFIX)}
    if "EN" not in tables:
        raise ValueError("%s: no EN.json" % folder)
    for code, texts in tables.items():
        for key in tables["EN"]:
            if key not in texts:
                raise ValueError("%s/%s.json: no text for %s" % (folder, code, key))
    return tables


def with_page_texts(script, content):
    """messages.js with its table filled from the game's tables."""
    if MESSAGES_MARK not in script:
        raise ValueError("messages.js: no %s" % MESSAGES_MARK)
    # As escapes: the script reads the same whatever charset it is served with.
    return script.replace(MESSAGES_MARK, json.dumps(page_texts(content), indent=1, sort_keys=True))


def copy_page_files(page, site, content):
    """Copies the page's files into site (messages.js with the game's texts); its scripts
    under their content names, as the game's files are, so a new page never runs with an
    older build's script kept by the worker. Returns the scripts' names in the site by their
    plain names."""
    urls = {}
    for name in PAGE_FILES:
        src = os.path.join(page, name)
        if not name.endswith(".js"):
            shutil.copy2(src, site)
            continue
        with open(src, "rb") as f:
            data = f.read()
        if name == "messages.js":
            data = with_page_texts(data.decode("utf-8"), content).encode("utf-8")
        urls[name] = content_name(name, data)
        with open(os.path.join(site, urls[name]), "wb") as f:
            f.write(data)
    return urls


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


def paletted_png(name):
    """Icons and flags as 8-bit palette PNGs (pngquant): flat generated art that a palette
    keeps to the eye at half the bytes or less. A picture the palette cannot keep within the
    quality bound stays as smaller_png writes it."""
    if not name.endswith(".png"):
        return name, None
    _, lossless = smaller_png(name)

    def write(src, dst):
        run = subprocess.run(["pngquant", "--quality", "80-100", "--speed", "1", "--strip", "--force",
                              "--output", dst, src], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if run.returncode == 0 and os.path.getsize(dst) < os.path.getsize(src):
            return
        if run.returncode not in (0, 98, 99):  # 98, 99: no smaller file within the quality bound
            raise RuntimeError("pngquant %s: %s" % (src, run.stderr.decode(errors="replace").strip()))
        lossless(src, dst)

    return name, write


def staged_form(folder):
    if folder == "Sounds":
        return to_ogg
    return paletted_png if folder in ("Icons", "Flags") else smaller_png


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


def pack(args, work):
    cmd = [sys.executable, args.packager, os.path.join(work, "dinoforge.data"),
           "--js-output=" + os.path.join(work, "dinoforge-data.js")]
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


# The game's files, each named by its content when published.
GAME_FILES = ("dinoforge-data.js", "dinoforge.data", "dinoforge.js", "dinoforge.wasm")
# Where the page takes the build's list and loader, and the art of its loading screen.
LOADER_MARK = "<!-- build: loader -->"
ART = 'id="loading-art" alt="" src="icons/icon-192.png"'
INLINE_SCRIPT = re.compile(r"<script(\s[^>]*)?>(.*?)</script>", re.S)


def content_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:16], ext)


def site_files(site):
    out = []
    for folder, _, files in os.walk(site):
        for name in files:
            if name.endswith(".gz") or name in ("sw.js", "index.html"):
                continue
            if os.path.relpath(folder, site).split(os.sep)[0] == ON_DEMAND:
                continue  # kept by the service worker when first fetched
            out.append(os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/"))
    return sorted(out)


def build_version(site, page_dir):
    """One hash of everything the build serves: its files and the page's sources."""
    digest = hashlib.sha256()
    paths = [os.path.join(site, n) for n in site_files(site)]
    paths += [os.path.join(page_dir, n) for n in ("index.html", "loader.js", "sw.js")]
    for path in paths:
        digest.update(os.path.basename(path).encode())
        with open(path, "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:16]


def with_script_hashes(page):
    """The page with a policy that runs its own inline scripts and no others."""
    sums = []
    for m in INLINE_SCRIPT.finditer(page):
        attrs = m.group(1) or ""
        if "src=" in attrs or "application/json" in attrs:
            continue
        sums.append("'sha256-%s'" % base64.b64encode(hashlib.sha256(m.group(2).encode()).digest()).decode())
    meta = ('<meta http-equiv="Content-Security-Policy" content="script-src \'self\' '
            '\'wasm-unsafe-eval\' %s">' % " ".join(sums))
    return page.replace('<meta charset="utf-8">', '<meta charset="utf-8">\n' + meta, 1)


def write_page(site, page_dir, version, files, scripts):
    with open(os.path.join(page_dir, "index.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(page_dir, "loader.js"), encoding="utf-8") as f:
        loader = f.read()
    with open(os.path.join(site, "icons", "icon-192.png"), "rb") as f:
        art = base64.b64encode(f.read()).decode()
    for mark in (LOADER_MARK, ART):
        if mark not in page:
            raise ValueError("%s/index.html: no %s" % (page_dir, mark))
    build = json.dumps({"version": version, "files": files}, separators=(",", ":"))
    page = page.replace(LOADER_MARK, '<script type="application/json" id="dinoforge-build">%s</script>\n'
                        "<script>\n%s</script>" % (build, loader))
    page = page.replace(ART, ART.replace("icons/icon-192.png", "data:image/png;base64," + art))
    for name, url in scripts.items():
        if 'src="%s"' % name not in page:
            raise ValueError("%s/index.html: no script %s" % (page_dir, name))
        page = page.replace('src="%s"' % name, 'src="%s"' % url)
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(with_script_hashes(page))


def write_service_worker(page_dir, site, version):
    with open(os.path.join(page_dir, "sw.js")) as f:
        template = f.read()
    text = template.replace("__VERSION__", version).replace(
        "__FILES__", json.dumps(["index.html"] + site_files(site)))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(text)


def gzip_file(path, data):
    packed = gzip.compress(data, 9, mtime=0)
    with open(path + ".gz", "wb") as f:
        f.write(packed)
    return len(packed)


def gzip_all(site):
    """A gzip copy of every file that has none yet; the gzip total of the site."""
    total = 0
    for folder, _, files in os.walk(site):
        for name in files:
            path = os.path.join(folder, name)
            if name.endswith(".gz"):
                continue
            if os.path.exists(path + ".gz"):
                total += os.path.getsize(path + ".gz")
                continue
            with open(path, "rb") as f:
                total += gzip_file(path, f.read())
    return total


def publish(site, page_dir, inputs, scripts=None):
    """Writes the game's files (inputs: their paths by plain name) into site under their
    content names, then the page naming them, the service worker with the build's list, and
    the gzip copies. site already holds the manifest and icons. Returns (version, gzip KB)."""
    files = {}
    for name in GAME_FILES:
        with open(inputs[name], "rb") as f:
            data = f.read()
        url = content_name(name, data)
        with open(os.path.join(site, url), "wb") as f:
            f.write(data)
        files[name] = {"url": url, "bytes": len(data), "gzip": gzip_file(os.path.join(site, url), data)}
    version = build_version(site, page_dir)
    write_page(site, page_dir, version, files, scripts or {})
    write_service_worker(page_dir, site, version)
    return version, gzip_all(site) // 1024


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
                  staged_form(folder))
    subset_fonts(os.path.join(work, "fonts"), [args.content, os.path.join(args.page, "..", "game"),
                                               os.path.join(args.page, "..", "engine", "ui")], work)
    pack(args, work)
    if os.path.exists(site):
        shutil.rmtree(site)
    os.makedirs(os.path.join(site, "icons"))
    appicon.write_icons(os.path.join(site, "icons"))
    subset_script_fonts(args.content, os.path.join(site, ON_DEMAND), work)
    scripts = copy_page_files(args.page, site, args.content)
    write_manifest(site)
    inputs = {name: os.path.join(work, name) for name in GAME_FILES[:2]}
    inputs.update({name: os.path.join(args.game, name) for name in GAME_FILES[2:]})
    version, kb = publish(site, args.page, inputs, scripts)
    on_demand = sum(os.path.getsize(os.path.join(site, ON_DEMAND, n))
                    for n in os.listdir(os.path.join(site, ON_DEMAND)) if n.endswith(".gz"))
    print("web: site %s (version %s), %d KB gzip at first load, %d KB more fetched on demand"
          % (site, version, kb - on_demand // 1024, on_demand // 1024))


if __name__ == "__main__":
    main()
