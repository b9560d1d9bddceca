"""Part icons drawn from the parts' own templates: every MeshRenderer of a generated model in
the part's object tree, placed by the tree's transforms, rendered by raster.py."""
import json
import os

import geometry as g
import raster
from paint import hex_color

# Family colour of each kind, as on the other badges of the game.
HUES = {"Head": 28.0, "Body": 130.0, "Tail": 200.0}
# How each kind is seen: heads from the front quarter, bodies and tails from the side.
VIEWS = {"Head": (-125.0, 18.0), "Body": (-112.0, 20.0), "Tail": (-70.0, 22.0)}


def load_template(content, path):
    with open(os.path.join(content, path + ".json")) as f:
        return json.load(f)


def node_transform(node):
    pos = tuple(float(v) for v in node.get("position", [0, 0, 0]))
    rot = g.euler_matrix(node.get("rotation", [0, 0, 0]))
    scale = tuple(float(v) for v in node.get("scale", [1, 1, 1]))
    return pos, rot, scale


def walk(content, node, parent, meshes, out, depth=0):
    """Appends (world-space triangle, colour) for every generated mesh under `node`."""
    if depth > 32:
        return
    if "template" in node:
        merged = dict(load_template(content, node["template"]))
        merged.update({k: v for k, v in node.items() if k != "template"})
        node = merged
    pos, rot, scale = node_transform(node)
    if any(s == 0 for s in scale):
        return  # hidden pieces (a body's stand-in head once a head is attached)

    def world(p, parent=parent):
        local = g.add(g.apply(rot, (p[0] * scale[0], p[1] * scale[1], p[2] * scale[2])), pos)
        return parent(local)

    for comp in node.get("components", []):
        if comp.get("type") != "MeshRenderer" or not str(comp.get("mesh", "")).startswith("Models/"):
            continue
        name = comp["mesh"][len("Models/"):]
        if name not in meshes:
            continue
        tint = hex_color(comp["color"]) if isinstance(comp.get("color"), str) else (1.0, 1.0, 1.0)
        m = meshes[name]
        pts = [world(p) for p in m.positions]
        for t in range(0, len(m.indices), 3):
            a, b, c = m.indices[t:t + 3]
            col = tuple(tint[k] * (m.colors[a][k] + m.colors[b][k] + m.colors[c][k]) / 3 for k in range(3))
            out.append((pts[a], pts[b], pts[c], col))
    for child in node.get("children", []):
        walk(content, child, world, meshes, out, depth + 1)


def part_triangles(content, prefab, meshes):
    out = []
    walk(content, load_template(content, prefab), lambda p: p, meshes, out)
    return out


def draw_part_icons(content, output, meshes):
    """Writes Icons/Parts/*.png for every part of the catalogue; returns how many."""
    with open(os.path.join(content, "Data", "CustomParts.json")) as f:
        parts = json.load(f)["_datas"]
    count = 0
    for part in parts:
        kind, sprite, prefab = part.get("_part"), part.get("_sprite"), part.get("_prefab")
        if kind not in HUES or not sprite or not prefab:
            continue
        tris = part_triangles(content, prefab, meshes)
        if not tris:
            raise ValueError("%s: part %s draws no generated model for its icon" % (prefab, part.get("_key")))
        yaw, pitch = VIEWS[kind]
        image = raster.render(tris, yaw=yaw, pitch=pitch, fill=0.78)
        rgba = raster.compose(image, HUES[kind])
        path = os.path.join(output, sprite + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(raster.png(raster.SIZE, raster.SIZE, rgba))
        count += 1
    return count
