"""Binary glTF 2.0 (.glb) with one mesh of one primitive: quantised positions and normals,
vertex colours (RGBA, a byte a channel) and indices, as the game's loader reads them. read() parses what write() wrote
(for the tests and the icon renderer)."""
import json
import math
import struct

BYTE, UBYTE, FLOAT, USHORT, UINT = 5120, 5121, 5126, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def _pad(data, byte=b"\0"):
    return data + byte * ((4 - len(data) % 4) % 4)


def _byte(v):
    return max(0, min(255, int(round(v * 255))))


def _snorm8(v):
    return max(-127, min(127, int(round(v * 127))))


def _normalize(v):
    length = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / length for c in v)


def encode(mesh, name):
    """Positions are 16-bit steps across the mesh's bounds, placed by the node's translation and
    scale; normals are bytes in that same stretched space (the loader turns them back with the
    inverse transpose, as for any scaled node); colours a byte a channel. That is 16 bytes a
    vertex where floats take 40, for a smaller download and no visible difference."""
    normals = mesh.normals()
    n = len(mesh.positions)
    lo, hi = mesh.bounds()
    scale = tuple(max(h - l, 1e-6) for l, h in zip(lo, hi))
    steps = [tuple(int(round((p[i] - lo[i]) / scale[i] * 65535)) for i in range(3)) for p in mesh.positions]
    pos = b"".join(struct.pack("<3HH", *q, 0) for q in steps)
    nrm = b"".join(struct.pack("<3bb", *(_snorm8(c) for c in _normalize(tuple(v[i] * scale[i] for i in range(3)))), 0)
                   for v in normals)
    col = b"".join(struct.pack("<4B", *(_byte(v) for v in c[:3]), 255) for c in mesh.colors)
    wide = n > 65535
    idx = struct.pack("<%d%s" % (len(mesh.indices), "I" if wide else "H"), *mesh.indices)
    chunks, views, offset = [], [], 0
    for data, target, stride in ((pos, ARRAY_BUFFER, 8), (nrm, ARRAY_BUFFER, 4), (col, ARRAY_BUFFER, 4),
                                 (idx, ELEMENT_ARRAY_BUFFER, None)):
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target}
        if stride:
            view["byteStride"] = stride
        views.append(view)
        padded = _pad(data)
        chunks.append(padded)
        offset += len(padded)
    qlo = [min(q[i] for q in steps) for i in range(3)] if steps else [0, 0, 0]
    qhi = [max(q[i] for q in steps) for i in range(3)] if steps else [0, 0, 0]
    doc = {
        "asset": {"version": "2.0", "generator": "dinoforge modelgen"},
        "extensionsUsed": ["KHR_mesh_quantization"],
        "extensionsRequired": ["KHR_mesh_quantization"],
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0, "translation": list(lo), "scale": list(scale)}],
        "meshes": [{"name": name, "primitives": [{
            "attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}, "indices": 3, "mode": 4}]}],
        "accessors": [
            {"bufferView": 0, "componentType": USHORT, "normalized": True, "count": n, "type": "VEC3",
             "min": qlo, "max": qhi},
            {"bufferView": 1, "componentType": BYTE, "normalized": True, "count": n, "type": "VEC3"},
            {"bufferView": 2, "componentType": UBYTE, "normalized": True, "count": n, "type": "VEC4"},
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

    def accessor(i, fmt, width, scale=None):
        acc = doc["accessors"][i]
        view = doc["bufferViews"][acc["bufferView"]]
        size = struct.calcsize("<" + fmt)
        stride = view.get("byteStride", size * width)
        rows = [struct.unpack_from("<%d%s" % (width, fmt), binary, view["byteOffset"] + k * stride)
                for k in range(acc["count"])]
        if scale:
            rows = [tuple(v / scale for v in r) for r in rows]
        return rows if width > 1 else [r[0] for r in rows]

    node = doc["nodes"][0]
    lo, scale = node.get("translation", [0, 0, 0]), node.get("scale", [1, 1, 1])
    pos = [tuple(lo[i] + q[i] * scale[i] for i in range(3))
           for q in accessor(prim["attributes"]["POSITION"], "H", 3, 65535.0)]
    col = accessor(prim["attributes"]["COLOR_0"], "B", 4, 255.0)
    itype = doc["accessors"][prim["indices"]]["componentType"]
    idx = accessor(prim["indices"], "I" if itype == UINT else "H", 1)
    return pos, col, idx
