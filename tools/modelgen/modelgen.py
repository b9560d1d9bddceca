#!/usr/bin/env python3
"""modelgen: builds the game's models from their descriptions in content/Models/*.json into
binary glTF files (OUTPUT/Models/<name>.glb, the resource "Models/<name>"), then draws the
part icons of the catalogue from those models (OUTPUT/Icons/Parts/*.png).

  modelgen.py CONTENT_DIR OUTPUT_DIR [--no-icons]

Each description file holds {"meshes": {"<name>": {"budget": triangles, "shapes": [...]}}};
see shapes.py for the shapes. A broken description stops the build with a message naming
the file, the mesh and the shape.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glb  # noqa: E402
import icons  # noqa: E402
from shapes import ModelError, build_model  # noqa: E402

DEFAULT_BUDGET = 3000  # triangles of one part mesh


def load_descriptions(content):
    folder = os.path.join(content, "Models")
    out = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        path = os.path.join(folder, name)
        try:
            with open(path) as f:
                doc = json.load(f)
        except json.JSONDecodeError as e:
            raise ModelError("%s:%d: %s" % (path, e.lineno, e.msg)) from None
        meshes = doc.get("meshes") if isinstance(doc, dict) else None
        if not isinstance(meshes, dict):
            raise ModelError("%s: expected {\"meshes\": {name: model}}" % path)
        for mesh_name, desc in expand_palettes(meshes, doc.get("palettes"), path):
            if mesh_name in out:
                raise ModelError("%s: mesh %s is also described in %s" % (path, mesh_name, out[mesh_name][0]))
            out[mesh_name] = (path, desc)
    return out


def substitute(value, palette, where):
    """A copy of a description with every "$name" string replaced by the palette's colour."""
    if isinstance(value, dict):
        return {k: substitute(v, palette, where) for k, v in value.items()}
    if isinstance(value, list):
        return [substitute(v, palette, where) for v in value]
    if isinstance(value, str) and value.startswith("$"):
        if value[1:] not in palette:
            raise ModelError("%s: the palette has no colour %r" % (where, value[1:]))
        return palette[value[1:]]
    return value


def expand_palettes(meshes, palettes, path):
    """(name, description) pairs; a name holding "{theme}" is made once per palette, as in
    "Tree{theme}" -> "TreeMeadow", "TreeCanyon"... with the palette's colours; "themes" (a list
    of palette names) limits it to the arenas that use it."""
    for name, desc in meshes.items():
        if "{theme}" not in name:
            yield name, desc
            continue
        if not isinstance(palettes, dict) or not palettes:
            raise ModelError("%s: %s needs \"palettes\" in its file" % (path, name))
        themes = desc.get("themes", list(palettes))
        unknown = [t for t in themes if t not in palettes] if isinstance(themes, list) else [themes]
        if unknown:
            raise ModelError("%s: %s names themes the palettes lack: %s" % (path, name, unknown))
        for theme in themes:
            yield name.replace("{theme}", theme), substitute(desc, palettes[theme], "%s: %s (%s)" % (path, name, theme))


def build_all(content):
    """Every described mesh by name; raises ModelError naming what is wrong and where."""
    meshes = {}
    for name, (path, desc) in load_descriptions(content).items():
        mesh = build_model(desc, "%s: %s" % (os.path.basename(path), name))
        budget = desc.get("budget", DEFAULT_BUDGET)
        if mesh.triangle_count > budget:
            raise ModelError("%s: %s has %d triangles, over its budget of %d" % (path, name, mesh.triangle_count, budget))
        meshes[name] = mesh
    return meshes


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        print("usage: modelgen.py CONTENT_DIR OUTPUT_DIR [--no-icons]", file=sys.stderr)
        return 2
    content, output = args
    try:
        meshes = build_all(content)
    except ModelError as e:
        print("modelgen: %s" % e, file=sys.stderr)
        return 1
    folder = os.path.join(output, "Models")
    os.makedirs(folder, exist_ok=True)
    for name, mesh in meshes.items():
        data = glb.encode(mesh, name)
        path = os.path.join(folder, name + ".glb")
        with open(path, "wb") as f:
            f.write(data)
    for stale in sorted(set(os.listdir(folder)) - {name + ".glb" for name in meshes}):
        if stale.endswith(".glb"):  # a model no longer described: not shipped
            os.remove(os.path.join(folder, stale))
    try:
        count = 0 if "--no-icons" in argv else icons.draw_part_icons(content, output, meshes)
    except (ValueError, KeyError, OSError) as e:
        print("modelgen: part icons: %s" % e, file=sys.stderr)
        return 1
    print("modelgen: %d models, %d part icons" % (len(meshes), count))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
