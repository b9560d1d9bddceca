"""Checks of the model generator and of the models the content describes: every part of the
catalogue has its models, parts meet at their sockets, feet stand on the ground, surfaces face
outwards, the triangle budgets hold, and broken descriptions are reported by name."""
import json
import os
import re
import tempfile
import unittest

import geometry as g
import glb
import icons
import modelgen
from shapes import ModelError, build_model, build_shape

CONTENT = os.environ.get("DINO_CONTENT") or os.path.join(os.path.dirname(__file__), "..", "..", "content")
MESHES = modelgen.build_all(CONTENT)


def template(path):
    with open(os.path.join(CONTENT, path + ".json")) as f:
        return json.load(f)


def world_triangles(node):
    out = []
    icons.walk(CONTENT, node, lambda p: p, MESHES, out)
    return out


def find(node, name, at=(0.0, 0.0, 0.0)):
    """(node, position in the template's root space) of the first node called `name`; the
    nodes on the way carry no rotation or scale in our part templates."""
    for c in node.get("children", []):
        pos = g.add(at, tuple(c.get("position", [0, 0, 0])))
        if c.get("name") == name:
            return c, pos
        hit = find(c, name, pos)
        if hit:
            return hit
    return None


def signed_volume(mesh):
    v = 0.0
    p = mesh.positions
    for t in range(0, len(mesh.indices), 3):
        a, b, c = (p[i] for i in mesh.indices[t:t + 3])
        v += g.dot(a, g.cross(b, c)) / 6.0
    return v


def nearest(mesh, point, transform=lambda p: p):
    return min(g.length(g.sub(transform(p), point)) for p in mesh.positions)


def catalogue():
    with open(os.path.join(CONTENT, "Data", "CustomParts.json")) as f:
        return json.load(f)["_datas"]


class Catalogue(unittest.TestCase):
    def test_every_part_draws_generated_models(self):
        for part in catalogue():
            with self.subTest(part=part["_prefab"]):
                tris = world_triangles(template(part["_prefab"]))
                self.assertGreater(len(tris), 200, "the part shows (almost) nothing of its own")

    def test_every_model_the_content_names_is_described(self):
        named = set()
        for root, _, files in os.walk(CONTENT):
            for f in files:
                if f.endswith(".json") and "Models" not in root:
                    with open(os.path.join(root, f)) as fh:
                        named |= set(re.findall(r'"Models/([A-Za-z0-9_]+)"', fh.read()))
        self.assertTrue(named)
        self.assertEqual(sorted(named - set(MESHES)), [], "meshes named by templates but not described")


class Sockets(unittest.TestCase):
    def bodies(self):
        return [p for p in catalogue() if p["_part"] == "Body"]

    def test_each_body_reaches_its_head_and_tail_sockets(self):
        for part in self.bodies():
            body = template(part["_prefab"])
            torso = find(body, "Torso")[0]["components"][0]["mesh"][len("Models/"):]
            for socket in ("HeadSocket", "TailSocket"):
                with self.subTest(body=part["_prefab"], socket=socket):
                    _, at = find(body, socket)
                    self.assertLess(nearest(MESHES[torso], at), 0.35, "the torso ends away from the socket")

    def test_heads_and_tails_start_at_their_socket(self):
        for part in catalogue():
            if part["_part"] == "Body":
                continue
            with self.subTest(part=part["_prefab"]):
                tris = world_triangles(template(part["_prefab"]))
                pts = [p for t in tris for p in t[:3]]
                closest = min(g.length(p) for p in pts)
                self.assertLess(closest, 0.35, "the part does not reach its socket")
                # A head grows forwards from the socket and a tail backwards, both into the body.
                forwards = part["_part"] == "Head"
                reach = max(p[2] for p in pts) if forwards else -min(p[2] for p in pts)
                self.assertGreater(reach, 0.8)
                overlap = min(p[2] for p in pts) if forwards else -max(p[2] for p in pts)
                self.assertLess(overlap, 0.0, "no overlap with the body: a gap shows at the joint")


class Ground(unittest.TestCase):
    CASES = [p["_prefab"] for p in catalogue() if p["_part"] == "Body"] + [
        "Dinos/EnemyRaptor", "Dinos/EnemyTrex", "Dinos/EnemyHatchling", "Dinos/AllyBaby",
        "Bosses/BossRex", "Bosses/BossTrike", "Bosses/BossStego", "Humans/HumanModel"]

    @staticmethod
    def legs(node, out):
        for c in node.get("children", []):
            (out.append(c["name"]) if c.get("name", "").startswith("Leg") else Ground.legs(c, out))
        return out

    @staticmethod
    def keep_one_leg(node, leg, legs):
        node = dict(node)
        node["children"] = [Ground.keep_one_leg(c, leg, legs) for c in node.get("children", [])
                            if c.get("name") not in legs or c["name"] == leg]
        return node

    def test_every_foot_stands_on_the_ground(self):
        for path in self.CASES:
            root = template(path)
            legs = self.legs(root, [])
            self.assertGreaterEqual(len(legs), 2, path)
            for leg in legs:
                with self.subTest(model=path, leg=leg):
                    # The body alone stands clear of the ground, so the lowest point is this leg's foot.
                    tris = world_triangles(self.keep_one_leg(root, leg, legs))
                    lowest = min(p[1] for t in tris for p in t[:3])
                    # Bosses are scaled up about three times: the same slack in their own units.
                    slack = 0.3 if path.startswith("Bosses/") else 0.1
                    self.assertAlmostEqual(lowest, 0.0, delta=slack, msg="floats or sinks into the ground")


    def test_props_rest_on_the_ground(self):
        # A prop may sink a little into the ground (roots, buried stones) but never hover.
        folder = os.path.join(CONTENT, "Props")
        for name in sorted(os.listdir(folder)):
            with self.subTest(prop=name):
                tris = world_triangles(template("Props/" + name[:-5]))
                if not tris:
                    continue  # props still drawn with primitives
                lowest = min(p[1] for t in tris for p in t[:3])
                self.assertTrue(-0.35 <= lowest <= 0.02, "lowest point at %.2f" % lowest)


class Arenas(unittest.TestCase):
    """Everything an arena places stands on the floor beneath it: the ground, the boss's dais,
    or the skirt around a boss arena. Props may sink a little (roots, buried stones; the
    cliffs a fraction of their height), feet hardly at all, and nothing hovers."""
    FEET = ("Bosses/", "Dinos/", "Humans/")

    @staticmethod
    def floors(arena):
        """(x0, x1, z0, z1, top y, node) of every flat box: a collider or a box drawn low."""
        out = []
        groups = [arena] + [c for c in arena.get("children", []) if c.get("name") == "Backdrop"]
        for c in (k for group in groups for k in group.get("children", [])):
            comps = {k.get("type"): k for k in c.get("components", [])}
            flat = c.get("scale", [1, 1, 1])[1] <= 1
            if flat and ("BoxCollider" in comps or comps.get("MeshRenderer", {}).get("mesh") == "Box"):
                (x, y, z), (sx, sy, sz) = c.get("position", [0, 0, 0]), c.get("scale", [1, 1, 1])
                out.append((x - sx / 2, x + sx / 2, z - sz / 2, z + sz / 2, y + sy / 2, c))
        return out

    @staticmethod
    def placed(node, at=(0.0, 0.0, 0.0)):
        """(node, where its group puts it) for each thing drawn with generated models: nodes with
        a model of their own and templates; a template that only groups others (the wall ring)
        gives its pieces one by one."""
        at = g.add(at, tuple(node.get("position", [0, 0, 0])))
        models = [k for k in node.get("components", []) if str(k.get("mesh", "")).startswith("Models/")]
        if "template" in node:
            inner = template(node["template"])
            if inner.get("components") or len(inner.get("children", [])) < 2:
                yield node, at
                return
            assert "rotation" not in node and "scale" not in node, "a placed group is neither turned nor scaled"
            node = inner
        elif models:
            yield node, at
            return
        for c in node.get("children", []):
            yield from Arenas.placed(c, at)

    @staticmethod
    def walks(node):
        root = template(node["template"]) if "template" in node else node
        return any(k.get("type") == "NavMeshAgent" and k.get("speed", 0) > 0 for k in root.get("components", []))

    def test_everything_placed_stands_on_its_floor(self):
        folder = os.path.join(CONTENT, "Maps")
        for f in sorted(n for n in os.listdir(folder) if n.endswith(".json")):
            with open(os.path.join(folder, f)) as fh:
                arena = json.load(fh)
            floors = self.floors(arena)
            for top_node in arena.get("children", []):
                for node, at in self.placed(top_node):
                    if self.walks(node):
                        continue  # the navigation puts a walker on its mesh when it wakes
                    moved = dict(node, position=list(at))
                    pts = [p for t in world_triangles(moved) for p in t[:3]]
                    if not pts:
                        continue
                    low, high = min(p[1] for p in pts), max(p[1] for p in pts)
                    # The floor under it, leaving out the floor this very model draws (the dais's stones).
                    under = [fl[4] for fl in floors if fl[0] <= at[0] <= fl[1] and fl[2] <= at[2] <= fl[3]
                             and abs(high - fl[4]) > 0.05]
                    with self.subTest(arena=f, thing=node.get("name"), at=at):
                        self.assertTrue(under, "stands on no floor")
                        floor = max(under)
                        sink = 0.2 if str(node.get("template", "")).startswith(self.FEET) else max(0.5, 0.25 * (high - low))
                        self.assertLessEqual(low, floor + 0.05, "hovers %.2f above the floor" % (low - floor))
                        self.assertGreaterEqual(low, floor - sink, "sinks %.2f into the floor" % (floor - low))


class Budgets(unittest.TestCase):
    def total(self, path):
        return len(world_triangles(template(path)))

    def test_part_meshes_and_bosses_stay_within_budget(self):
        for name, mesh in MESHES.items():
            with self.subTest(mesh=name):
                self.assertLessEqual(mesh.triangle_count, 3500)
        for boss in ("Bosses/BossRex", "Bosses/BossTrike", "Bosses/BossStego"):
            with self.subTest(boss=boss):
                self.assertLessEqual(self.total(boss), 8000)

    def test_fifty_fighters_fit_the_frame_budget(self):
        foes = max(self.total(p) for p in ("Dinos/EnemyRaptor", "Dinos/EnemyTrex", "Dinos/EnemyHatchling",
                                           "Dinos/AllyBaby", "Humans/HumanModel"))
        parts = {k: max(len(world_triangles(template(p["_prefab"]))) for p in catalogue() if p["_part"] == k)
                 for k in ("Head", "Body", "Tail")}
        player = sum(parts.values())
        self.assertLessEqual(50 * foes + player, 200000, "leaves too little of 250k triangles for the arena")


class Surfaces(unittest.TestCase):
    PAINT = "#808080"
    SHAPES = {
        "loft": {"shape": "loft", "spine": [[0, 0, 0], [0, 0.3, 1], [0.2, 0.2, 2]], "profile": [[0, 0.3, 0.4], [1, 0.1, 0.1]]},
        "ellipsoid": {"shape": "ellipsoid", "at": [1, 2, 3], "radii": [0.5, 0.2, 0.9], "rotation": [10, 40, 5]},
        "horn": {"shape": "horn", "base": [0, 0, 0], "tip": [0.3, 1, 0.2], "radius": 0.2, "bend": [0, 0, 0.2]},
        "vertical horn": {"shape": "horn", "base": [0, 0, 0], "tip": [0, 1, 0], "radius": 0.2},
        "plate": {"shape": "plate", "base": [0, 0, 0], "tip": [0, 1, 0.2], "width": 0.6, "thickness": 0.05},
        "mirrored": {"shape": "horn", "base": [0.3, 0, 0], "tip": [0.8, 0.5, 0], "radius": 0.1, "mirror": True},
        "eye": {"shape": "eye", "at": [0, 0, 0], "radius": 0.1},
        "bevelled block": {"shape": "block", "at": [1, 0, 0], "size": [2, 0.5, 1], "rotation": [0, 30, 10], "bevel": 0.1},
        "masonry": {"shape": "masonry", "from": [0, 0, 0], "to": [3, 0, 4], "height": 2, "thickness": 0.8, "gap": 0.05},
        "stakes": {"shape": "row", "of": "stake", "count": 3, "path": [[0, 0, 0], [2, 0, 0]], "dir": [0, 2, 0]},
    }

    def test_closed_shapes_face_outwards(self):
        # Inward-facing triangles are culled by the renderer: the shape would vanish.
        for name, shape in self.SHAPES.items():
            with self.subTest(shape=name):
                mesh = build_shape(dict(shape, paint=self.PAINT), name)
                self.assertGreater(signed_volume(mesh), 1e-4)

    def test_the_catalogue_models_face_outwards(self):
        for name, mesh in MESHES.items():
            with self.subTest(mesh=name):
                self.assertGreater(signed_volume(mesh), 0)

    def test_glb_keeps_the_mesh(self):
        mesh = build_model({"shapes": [dict(self.SHAPES["loft"], paint={"color": "#204060", "belly": {"color": "#FFFFFF"}})]}, "t")
        pos, col, idx = glb.read(glb.encode(mesh, "t"))
        self.assertEqual(idx, mesh.indices)
        lo, hi = mesh.bounds()
        step = max(h - l for l, h in zip(lo, hi)) / 65535  # positions are 16-bit steps over the bounds
        for a, b in zip(pos, mesh.positions):
            self.assertLess(g.length(g.sub(a, b)), step)
        self.assertEqual(len(col), len(pos))
        self.assertGreater(max(c[0] for c in col) - min(c[0] for c in col), 0.3, "the belly colour is lost")
        for a, b in zip(col, mesh.colors):  # a byte a channel: within half a step
            for ca, cb in zip(a[:3], b[:3]):
                self.assertAlmostEqual(ca, max(0.0, min(1.0, cb)), delta=0.5 / 255 + 1e-6)


class BadInput(unittest.TestCase):
    CASES = [
        ("no shapes", {"shapes": []}, "non-empty"),
        ("unknown shape", {"shapes": [{"shape": "cube"}]}, "unknown shape"),
        ("short spine", {"shapes": [{"shape": "loft", "spine": [[0, 0, 0]], "profile": [[0, 1, 1]]}]}, "spine"),
        ("bad point", {"shapes": [{"shape": "horn", "base": [0, 0], "tip": [0, 1, 0], "radius": 1}]}, "base"),
        ("bad colour", {"shapes": [{"shape": "horn", "base": [0, 0, 0], "tip": [0, 1, 0], "radius": 1, "paint": "green"}]}, "colour"),
        ("unknown paint", {"shapes": [{"shape": "horn", "base": [0, 0, 0], "tip": [0, 1, 0], "radius": 1,
                                       "paint": {"color": "#fff", "sparkles": 1}}]}, "sparkles"),
        ("profile order", {"shapes": [{"shape": "loft", "spine": [[0, 0, 0], [0, 0, 1]], "profile": [[1, 1, 1], [0, 1, 1]]}]}, "order"),
        ("huge row", {"shapes": [{"shape": "row", "count": 1000, "path": [[0, 0, 0], [1, 0, 0]]}]}, "1 to 64"),
        ("nan", {"shapes": [{"shape": "horn", "base": [0, 0, 0], "tip": [0, 1, 0], "radius": float("nan")}]}, "radius"),
        ("flat block", {"shapes": [{"shape": "block", "at": [0, 0, 0], "size": [1, 0, 1]}]}, "positive"),
        ("masonry upright", {"shapes": [{"shape": "masonry", "from": [0, 0, 0], "to": [0, 3, 0], "height": 2,
                                         "thickness": 1}]}, "level run"),
        ("endless masonry", {"shapes": [{"shape": "masonry", "from": [0, 0, 0], "to": [900, 0, 0], "height": 2,
                                         "thickness": 1, "block": 0.5}]}, "200 blocks"),
    ]

    def test_broken_shapes_are_named(self):
        for name, desc, words in self.CASES:
            with self.subTest(case=name):
                with self.assertRaises(ModelError) as ctx:
                    build_model(desc, "Bad.json: Thing")
                self.assertIn("Bad.json: Thing", str(ctx.exception))
                self.assertIn(words, str(ctx.exception))

    def test_broken_files_stop_the_tool_with_their_name(self):
        cases = {
            "syntax": '{"meshes": {',
            "unknown theme": json.dumps({"palettes": {"Meadow": {"c": "#fff"}}, "meshes": {"Rock{theme}": {
                "themes": ["Marsh"], "shapes": [{"shape": "ellipsoid", "at": [0, 0, 0], "radii": [1, 1, 1]}]}}}),
            "over budget": json.dumps({"meshes": {"Big": {"budget": 10, "shapes": [
                {"shape": "ellipsoid", "at": [0, 0, 0], "radii": [1, 1, 1]}]}}}),
        }
        for name, text in cases.items():
            with self.subTest(case=name), tempfile.TemporaryDirectory() as d:
                os.makedirs(os.path.join(d, "Models"))
                with open(os.path.join(d, "Models", "Broken.json"), "w") as f:
                    f.write(text)
                with self.assertRaises(ModelError) as ctx:
                    modelgen.build_all(d)
                self.assertIn("Broken.json", str(ctx.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
