#!/usr/bin/env python3
"""Generates the numbered arenas (content/Maps/Map0.json ... ) and the prop templates they use.

Each arena is laid out from its number alone (a seeded generator), so running this again gives
the same files. Difficulty rises with the number: more enemies and tougher kinds. Optional actors
(humans, pickups, eggs) are placed only when their templates exist under content/.

Counted enemies: every enemy dinosaur an arena places is one the level must beat, and all of them
stand inside the spawn group "ToSpawn". The group stays hidden until play starts; each enemy adds
itself to the kill counter when it first becomes active, and the in-game screen clears the
counter as it opens, so only enemies that appear with the group show in "kills/N". An enemy
placed outside the group would be needed for the win without being in N (a counter reading
"3/1"). What wanders the arena behind the home screen is uncounted: humans and props.

Usage: tools/mapgen/mapgen.py [--content DIR] [--count N]
"""
import argparse
import json
import math
import os
import random

# The arena floor covers the computer dinosaurs' wandering range (x -85..63, z -80..55).
X_MIN, X_MAX, Z_MIN, Z_MAX = -85.0, 63.0, -80.0, 55.0
CX, CZ = (X_MIN + X_MAX) / 2, (Z_MIN + Z_MAX) / 2
WIDTH, DEPTH = X_MAX - X_MIN + 4, Z_MAX - Z_MIN + 4
SPAWN = (CX, 0.0, Z_MIN + 14)

THEMES = [
    # name, ground, wall, rock, leaves, trunk, accent
    ("meadow", "#7DB35A", "#8A6E4B", "#9A9A92", "#3F8F3A", "#6B4A2B", "#E8D25A"),
    ("canyon", "#D9B46A", "#B0723E", "#C28A55", "#7FA34A", "#7A5330", "#E07B39"),
    ("jungle", "#4E9A48", "#5C4632", "#6F7A6A", "#2E7A34", "#4F3620", "#C94F7C"),
    ("tundra", "#DCE6EC", "#8C9AA6", "#A9B3BD", "#3E6E5A", "#5A4636", "#7FC4E8"),
    ("volcano", "#5B4A48", "#3A2E2C", "#4A3F3D", "#6A7A3A", "#3A2A20", "#F0612B"),
]

# Sky, haze and the far ground of each theme: name -> (sky top, horizon, haze, haze from, haze to).
ENVIRONMENTS = {
    "meadow": ("#3F8EDB", "#CFE9F6", "#CBE3EE", 120, 460),
    "canyon": ("#4C8FD0", "#F4DDB6", "#EBD2A8", 120, 440),
    "jungle": ("#3A86C0", "#D2EBDD", "#B7D6C2", 110, 400),
    "tundra": ("#7BA6D6", "#EDF2F7", "#E2E9F0", 110, 420),
    "volcano": ("#3B2A3A", "#D0794A", "#8A5540", 100, 380),
}


def ground_material(theme):
    return "Materials/Ground" + theme[0].capitalize()


def environment(theme, index):
    """The sky, haze and far ground, and the floor's ground cover (content/Cover, scattered by
    the game from the arena's own cover seed)."""
    top, horizon, haze, start, end = ENVIRONMENTS[theme[0]]
    return {"type": "Environment", "skyTopColor": top, "skyHorizonColor": horizon, "fogColor": haze,
            "fogStart": start, "fogEnd": end, "groundTexture": ground_material(theme),
            "groundCover": "Cover/" + theme[0].capitalize(), "groundCoverSeed": 101 + index}


def node(name, position=None, scale=None, rotation=None, components=None, children=None, tag=None,
         template=None, active=None):
    n = {"name": name}
    if template:
        n["template"] = template
    if tag:
        n["tag"] = tag
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        n["rotation"] = [round(v, 2) for v in rotation]
    if scale is not None:
        n["scale"] = [round(v, 3) for v in scale]
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def mesh(mesh_name, color, shadow=True):
    c = {"type": "MeshRenderer", "mesh": mesh_name, "color": color}
    if shadow:
        c["castShadow"] = True
    return c


def box_collider(size=None, center=None):
    c = {"type": "BoxCollider"}
    if size:
        c["size"] = size
    if center:
        c["center"] = center
    return c


def obstacle():
    return {"type": "NavMeshObstacle"}


# The props' shapes are generated models (content/Models/Props.json, one set per theme); the
# kinds with several shapes are placed in turn, so neighbours differ.
PROP_SHAPES = {"Tree": 3, "Rock": 3, "Bush": 3, "Log": 1, "Pillar": 1}


def prop_name(kind, theme_name, k):
    variant = k % PROP_SHAPES[kind]
    return "%s%s%s" % (kind, theme_name, str(variant + 1) if variant else "")


def model(name, shadow=True):
    return {"type": "MeshRenderer", "mesh": "Models/" + name, "color": "#FFFFFF", "castShadow": shadow}


def prop_templates(theme):
    t = theme[0].capitalize()
    solid = {  # collider size and centre of each kind; bushes are walked through
        "Tree": ([0.8, 4, 0.8], [0, 2, 0]), "Rock": ([1.6, 1.2, 1.6], [0, 0.6, 0]),
        "Log": ([3.2, 0.8, 0.8], [0, 0.4, 0]), "Pillar": ([2, 6, 2], [0, 3, 0]),
    }
    out = {}
    for kind, count in PROP_SHAPES.items():
        for k in range(count):
            name = prop_name(kind, t, k)
            components = [box_collider(*solid[kind]), obstacle()] if kind in solid else []
            out[name] = node(kind, components=components, children=[node("Model", components=[model(name, kind != "Bush")])])
    out["WallRing" + t] = wall_ring(theme)
    return out


# The four walls: centre, size along x and z, and the turn that faces a wall model's front
# (its +z side) into the arena.
WALL_SIDES = [(CX, Z_MAX + 2.5, WIDTH + 6, 1.5, 180), (CX, Z_MIN - 2.5, WIDTH + 6, 1.5, 0),
              (X_MAX + 2.5, CZ, 1.5, DEPTH + 6, -90), (X_MIN - 2.5, CZ, 1.5, DEPTH + 6, 90)]
WALL_HEIGHT = 4.0
SECTION = 10.0  # length of one generated wall section


def wall_model(theme):
    """The jungle is fenced by a palisade, the other themes by stone walls."""
    return ("Palisade" if theme[0] == "jungle" else "Wall") + theme[0].capitalize()


def walls(theme):
    """The walls' colliders (unchanged shapes: the navigation meshes are baked from them) and
    one node drawing them with the theme's wall sections (template WallRing<Theme>)."""
    out = []
    for i, (x, z, sx, sz, _) in enumerate(WALL_SIDES):
        out.append(node("Wall%d" % i, position=[x, WALL_HEIGHT / 2 - 0.2, z], scale=[sx, WALL_HEIGHT, sz],
                        components=[box_collider(), obstacle()]))
    out.append(node("WallRing", template="Props/WallRing" + theme[0].capitalize()))
    return out


def wall_ring(theme):
    """Wall sections along the four walls, each side evenly divided and the sections stretched
    a little to fill it."""
    sections = []
    for side, (x, z, sx, sz, yaw) in zip("NSEW", WALL_SIDES):
        length = max(sx, sz)
        n = max(1, round(length / SECTION))
        stretch = length / (n * SECTION)
        for i in range(n):
            along = -length / 2 + (i + 0.5) * length / n
            at = [x + along, 0, z] if sx > sz else [x, 0, z + along]
            sections.append(node("%s%d" % (side, i), position=at, rotation=[0, yaw, 0] if yaw else None,
                                 scale=[stretch, 1, 1], components=[model(wall_model(theme))]))
    return node("WallRing", children=sections)


def free_spot(rng, taken, radius, margin=6.0):
    for _ in range(200):
        x = rng.uniform(X_MIN + margin, X_MAX - margin)
        z = rng.uniform(Z_MIN + margin, Z_MAX - margin)
        if math.hypot(x - SPAWN[0], z - SPAWN[2]) < 14:
            continue
        if all(math.hypot(x - tx, z - tz) > radius + tr for tx, tz, tr in taken):
            taken.append((x, z, radius))
            return x, z
    return None


def enemy_plan(index):
    """How many enemies of each kind the arena places (all of them in the spawn group)."""
    hatch = max(0, 3 - index // 4) + (1 if index % 3 == 0 else 0)
    raptors = min(2 + index // 2, 10)
    trex = 0 if index < 3 else min(1 + (index - 3) // 4, 4)
    if index == 0:
        hatch, raptors, trex = 2, 1, 0
    return [("Dinos/EnemyHatchling", hatch), ("Dinos/EnemyRaptor", raptors), ("Dinos/EnemyTrex", trex)]


def exists(content, path):
    return os.path.exists(os.path.join(content, path + ".json"))


# Undergrowth that fills the floor between the props: walk-through bushes only (no collider,
# so the navigation mesh and every path stay as they are), drawn in the props' merged batches.
# It has its own seeded sequence, after everything else: the rest of an arena is unchanged.
# Which bushes an arena gets (their number and kinds) is drawn first; where they stand is drawn
# after: a third gathered round the user's start (no solid prop stands within 14 m of it, so
# this is the first view of the arena), the rest in clumps at the feet of the solid props and
# scattered between them.
DECOR_COUNT = 80
DECOR_SPAWN_CLEAR = 7.0
DECOR_START_RING = (6.0, 14.0)
DECOR_NEAR_START = 3  # one bush in this many stands round the start
DECOR_START_AHEAD = (0.12 * math.pi, 0.88 * math.pi)  # the angles round the start they take


def decor_kinds(rng, taken):
    """The indices of the bushes an arena keeps (each index names its template)."""
    kept = []
    for k in range(DECOR_COUNT):
        x, z = rng.uniform(X_MIN + 2, X_MAX - 2), rng.uniform(Z_MIN + 2, Z_MAX - 2)
        rng.uniform(0.55, 1.25)
        if any((x - tx) ** 2 + (z - tz) ** 2 < (r + 0.8) ** 2 for tx, tz, r in taken[1:]):
            continue
        if (x - SPAWN[0]) ** 2 + (z - SPAWN[2]) ** 2 < DECOR_SPAWN_CLEAR ** 2:
            continue
        rng.uniform(0, 360)
        kept.append(k)
    return kept


def decor_spot(rng, taken, k):
    """Where bush k stands: round the start, at a solid prop's foot, or anywhere free."""
    solid = taken[1:]
    for _ in range(60):
        if k % DECOR_NEAR_START == 0:
            # Ahead of the start only: the play and stand cameras look from behind it (toward
            # +z), and a bush between them and the dinosaur would fill the foreground.
            a, r = rng.uniform(*DECOR_START_AHEAD), rng.uniform(*DECOR_START_RING)
            x, z = SPAWN[0] + r * math.cos(a), SPAWN[2] + r * math.sin(a)
        elif k % DECOR_NEAR_START == 1 and solid:
            tx, tz, tr = solid[rng.randrange(len(solid))]
            a, r = rng.uniform(0, 2 * math.pi), tr + rng.uniform(0.9, 2.6)
            x, z = tx + r * math.cos(a), tz + r * math.sin(a)
        else:
            x, z = rng.uniform(X_MIN + 2, X_MAX - 2), rng.uniform(Z_MIN + 2, Z_MAX - 2)
        if not (X_MIN + 1 < x < X_MAX - 1 and Z_MIN + 1 < z < Z_MAX - 1):
            continue
        if any((x - tx) ** 2 + (z - tz) ** 2 < (r + 0.8) ** 2 for tx, tz, r in solid):
            continue
        if (x - SPAWN[0]) ** 2 + (z - SPAWN[2]) ** 2 < DECOR_START_RING[0] ** 2:
            continue
        return x, z
    return SPAWN[0] + DECOR_START_RING[1], SPAWN[2]


def decor(index, theme_name, taken):
    rng = random.Random(5000 + index)
    kept = decor_kinds(rng, taken)
    place = random.Random(7000 + index)
    out = []
    for k in kept:
        x, z = decor_spot(place, taken, k)
        s = place.uniform(0.8, 1.4)
        # Coarse numbers: the arenas travel to the browser, and undergrowth needs no precision.
        out.append(node("Scrub%d" % k, template="Props/" + prop_name("Bush", theme_name, k),
                        position=[round(x, 1), 0, round(z, 1)], rotation=[0, int(place.uniform(0, 360)), 0],
                        scale=[round(s, 1)] * 3))
    return out


def build_map(index, content):
    rng = random.Random(1000 + index)
    theme = THEMES[(index // 4) % len(THEMES)]
    tname = theme[0].capitalize()
    taken = [(SPAWN[0], SPAWN[2], 8.0)]
    ground = {"type": "MeshRenderer", "mesh": "Box", "color": "#FFFFFF", "texture": ground_material(theme),
              "uvScale": 0.1}
    children = [node("Ground", tag="Ground", position=[CX, -0.5, CZ], scale=[WIDTH + 6, 1, DEPTH + 6],
                     components=[box_collider(), ground])]
    children += walls(theme)

    props = []
    kinds = [("Tree", 2.5, 10), ("Rock", 2.0, 8), ("Bush", 1.2, 8), ("Log", 2.5, 3), ("Pillar", 2.0, 2)]
    for kind, radius, base in kinds:
        count = base + rng.randint(0, 4) + (index % 5)
        for k in range(count):
            spot = free_spot(rng, taken, radius)
            if not spot:
                break
            s = rng.uniform(0.8, 1.4)
            props.append(node("%s%d" % (kind, k), template="Props/" + prop_name(kind, tname, k),
                              position=[spot[0], 0, spot[1]], rotation=[0, rng.uniform(0, 360), 0],
                              scale=[s, s, s]))
    children.append(node("Props", children=props))

    # Every counted enemy goes into the spawn group (see the top of this file); the spots are
    # spread over the whole arena, away from the user's spawn point.
    inside = []
    n = 0
    for template, count in enemy_plan(index):
        if not exists(content, template):
            continue
        for _ in range(count):
            spot = free_spot(rng, taken, 3.0, margin=10)
            if not spot:
                break
            e = node("Enemy%d" % n, template=template, position=[spot[0], 0, spot[1]],
                     rotation=[0, rng.uniform(0, 360), 0])
            if template.endswith("Hatchling"):
                # Hatchlings out of eggs are invocations; the ones an arena places are real foes.
                e["components"] = [{"type": "EnemyDino", "isAnInvocation": False}]
            inside.append(e)
            n += 1

    extras = []
    if exists(content, "Humans/Human"):
        for h in range(2 + index // 3):
            spot = free_spot(rng, taken, 2.0)
            if spot:
                extras.append(node("Human%d" % h, template="Humans/Human", position=[spot[0], 0, spot[1]]))
    for pickup, every in (("Pickups/Heal", 1), ("Pickups/Spell", 2)):
        if exists(content, pickup) and index % every == 0:
            for p in range(1 + index // 6):
                spot = free_spot(rng, taken, 2.0)
                if spot:
                    extras.append(node("%s%d" % (pickup.split("/")[1], p), template=pickup,
                                       position=[spot[0], 0.5, spot[1]]))
    if exists(content, "Props/Egg"):
        for e in range(index % 3):
            spot = free_spot(rng, taken, 1.5)
            if spot:
                extras.append(node("Egg%d" % e, template="Props/Egg", position=[spot[0], 0, spot[1]]))

    children.append(node("Actors", children=extras))
    props += decor(index, tname, taken)  # the Props node holds this same list
    children.append(node("PlayerSpawnPoint", position=list(SPAWN), rotation=[0, 0, 0]))
    children.append(node("ToSpawn", children=inside))
    surface = {"type": "NavMeshSurface", "key": "Maps/Map%d" % index, "agentRadius": 0.8}
    components = [{"type": "Map", "isBoss": False}, surface, environment(theme, index)]
    excluded = bonus_exclusions(index)
    if excluded:
        components.append({"type": "ExcludeBonus", "bonuses": excluded})
    return node("Map%d" % index, components=components, children=children)


# Bonuses some arenas do not allow: flames are pointless in the volcano arenas, and every
# seventh arena is a test of the user's dinosaur alone.
BONUS_FIRE, BONUS_BABIES = "FIRE", "BABIES"


def bonus_exclusions(index):
    excluded = []
    if THEMES[(index // 4) % len(THEMES)][0] == "volcano":
        excluded.append(BONUS_FIRE)
    if index % 7 == 6:
        excluded.append(BONUS_BABIES)
    return excluded


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# The boss arenas (content/Maps/Boss*.json) are laid out by hand; their backdrop is generated
# here: a ground skirt to the horizon, the generated wall sections along the four walls, and a
# ring of cliffs beyond them. Each boss has its theme and a darker skirt than its ground.
BOSS_ARENAS = {"Boss0": ("volcano", "#3A302E"), "Boss1": ("canyon", "#B08458"), "Boss2": ("tundra", "#B8C4CC")}
BOSS_HALF = 50  # the boss arenas' walls stand this far from the centre
CLIFFS = 16


def boss_backdrop(name):
    theme, skirt = BOSS_ARENAS[name]
    t = theme.capitalize()
    rng = random.Random(name)
    sides = (("N", lambda o: [o, 0, BOSS_HALF], 180), ("S", lambda o: [o, 0, -BOSS_HALF], None),
             ("E", lambda o: [BOSS_HALF, 0, o], -90), ("W", lambda o: [-BOSS_HALF, 0, o], 90))
    walls = []
    for i in range(10):
        for side, at, yaw in sides:
            walls.append(node("%s%d" % (side, i), position=at(-45 + 10 * i),
                              rotation=None if yaw is None else [0, yaw, 0],
                              components=[model("Wall" + t)]))
    cliffs = []
    for i in range(CLIFFS):
        angle = 360.0 * i / CLIFFS + rng.uniform(-8, 8)
        r = rng.uniform(68, 80)
        a = math.radians(angle)
        s = rng.uniform(1.0, 1.6)
        cliffs.append(node("Cliff%d" % i, position=[round(r * math.sin(a), 2), 0, round(r * math.cos(a), 2)],
                           rotation=[0, (angle + 180 + rng.uniform(-15, 15) + 180) % 360 - 180, 0],
                           scale=[s, s * rng.uniform(0.9, 1.3), s],
                           components=[model("ArenaCliff" + t, shadow=False)]))
    return node("Backdrop", children=[
        node("Skirt", position=[0, -0.56, 0], scale=[700, 1, 700], components=[mesh("Box", skirt, False)]),
        node("Walls", children=walls), node("Cliffs", children=cliffs)])


def rewrite_boss_backdrops(content):
    for name in BOSS_ARENAS:
        path = os.path.join(content, "Maps", name + ".json")
        with open(path) as f:
            arena = json.load(f)
        arena["children"] = [boss_backdrop(name) if c.get("name") == "Backdrop" else c for c in arena["children"]]
        write(path, arena)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--content", default=os.path.join(here, "..", "..", "content"))
    ap.add_argument("--count", type=int, default=20)
    args = ap.parse_args()
    for theme in THEMES:
        for name, t in prop_templates(theme).items():
            write(os.path.join(args.content, "Props", name + ".json"), t)
    for i in range(args.count):
        write(os.path.join(args.content, "Maps", "Map%d.json" % i), build_map(i, args.content))
    rewrite_boss_backdrops(args.content)


if __name__ == "__main__":
    main()
