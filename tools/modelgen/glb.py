"""Binary glTF 2.0 (.glb) with one mesh of one primitive: positions, normals, vertex colours
(RGBA floats) and indices, as the game's loader reads them. read() parses what write() wrote
(for the tests and the icon renderer)."""
import json
import struct

FLOAT, USHORT, UINT = 5126, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def _pad(data, byte=b"\0"):
    return data + byte * ((4 - len(data) % 4) % 4)


def encode(mesh, name):
    normals = mesh.normals()
    n = len(mesh.positions)
    pos = b"".join(struct.pack("<3f", *p) for p in mesh.positions)
    nrm = b"".join(struct.pack("<3f", *v) for v in normals)
    col = b"".join(struct.pack("<4f", c[0], c[1], c[2], 1.0) for c in mesh.colors)
    wide = n > 65535
    idx = struct.pack("<%d%s" % (len(mesh.indices), "I" if wide else "H"), *mesh.indices)
    chunks, views, offset = [], [], 0
    for data, target in ((pos, ARRAY_BUFFER), (nrm, ARRAY_BUFFER), (col, ARRAY_BUFFER), (idx, ELEMENT_ARRAY_BUFFER)):
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target})
        padded = _pad(data)
        chunks.append(padded)
        offset += len(padded)
    lo, hi = mesh.bounds()
    doc = {
        "asset": {"version": "2.0", "generator": "dinoforge modelgen"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": [{
            "attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}, "indices": 3, "mode": 4}]}],
        "accessors": [
            {"bufferView": 0, "componentType": FLOAT, "count": n, "type": "VEC3", "min": list(lo), "max": list(hi)},
            {"bufferView": 1, "componentType": FLOAT, "count": n, "type": "VEC3"},
            {"bufferView": 2, "componentType": FLOAT, "count": n, "type": "VEC4"},
            {"bufferView": 3, "componentType": UINT if wide else USHORT, "count": len(mesh.indices), "type": "SCALAR"},
        ],
        "bufferViews": views,
        "buffers": [{"byteLength": offset}],
    }
    js = _pad(json.dumps(doc, separators=(",", ":")).encode(), b" ")
    binary = b"".join(chunks)
    total = 12 + 8 + len(js) + 8 + len(binary)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(js), 0x4E4F534A) + js
            + struct.pack("<II", len(binary), 0x004E4942) + binary)


def read(data):
    """(positions, colours, indices) of the first primitive of a .glb written by encode()."""
    magic, version, total = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67 or version != 2 or total != len(data):
        raise ValueError("not a glTF 2.0 binary")
    jlen, _ = struct.unpack_from("<II", data, 12)
    doc = json.loads(data[20:20 + jlen])
    blen, _ = struct.unpack_from("<II", data, 20 + jlen)
    binary = data[28 + jlen:28 + jlen + blen]
    prim = doc["meshes"][0]["primitives"][0]

    def accessor(i, fmt, width):
        acc = doc["accessors"][i]
        view = doc["bufferViews"][acc["bufferView"]]
        count = acc["count"] * width
        vals = struct.unpack_from("<%d%s" % (count, fmt), binary, view["byteOffset"])
        return [tuple(vals[k:k + width]) for k in range(0, count, width)] if width > 1 else list(vals)

    pos = accessor(prim["attributes"]["POSITION"], "f", 3)
    col = accessor(prim["attributes"]["COLOR_0"], "f", 4)
    itype = doc["accessors"][prim["indices"]]["componentType"]
    idx = accessor(prim["indices"], "I" if itype == UINT else "H", 1)
    return pos, col, idx
