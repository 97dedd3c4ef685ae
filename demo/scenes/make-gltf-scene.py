#!/usr/bin/env python3
"""Writes the sample demo's glTF scene into a folder:

    make-gltf-scene.py DIR

blender.glb  bar 16: an orange cube that spins and bounces on a grey floor, lit by a warm
             point light and a cool sun, seen by a camera that glides round it; all of it
             animated the way Blender exports an animation (keys in seconds: linear moves,
             quaternion turns, a cubic spline bounce)

A glTF file is written as Blender writes one: metres, y up, right-handed, the front of the
scene facing +z, a binary file of one JSON chunk and one buffer chunk.
"""
import json
import math
import os
import struct
import sys


class Buffer:
    """The binary chunk, its views and accessors."""

    def __init__(self):
        self.data = b""
        self.views = []
        self.accessors = []

    def floats(self, values, kind):
        width = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}[kind]
        return self._add(struct.pack("<%df" % len(values), *values), 5126, len(values) // width,
                         kind, values if kind == "SCALAR" else None)

    def shorts(self, values):
        return self._add(struct.pack("<%dH" % len(values), *values), 5123, len(values), "SCALAR")

    def _add(self, data, component, count, kind, scalars=None):
        while len(self.data) % 4:
            self.data += b"\0"
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(data)})
        self.data += data
        accessor = {"bufferView": len(self.views) - 1, "componentType": component,
                    "count": count, "type": kind}
        if scalars:
            accessor["min"], accessor["max"] = [min(scalars)], [max(scalars)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def box(buffer, sx, sy, sz):
    """A box of the given half sizes: four corners and a normal per face, counter-clockwise
    seen from outside."""
    positions, normals, indices = [], [], []
    for axis in range(3):
        for sign in (1, -1):
            n = [0, 0, 0]
            n[axis] = sign
            u, v = [(1, 2), (2, 0), (0, 1)][axis]
            base = len(positions) // 3
            for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0, 0, 0]
                p[axis] = sign
                p[u], p[v] = a * sign, b
                positions += [p[0] * sx, p[1] * sy, p[2] * sz]
                normals += n
            indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return {"attributes": {"POSITION": buffer.floats(positions, "VEC3"),
                           "NORMAL": buffer.floats(normals, "VEC3")},
            "indices": buffer.shorts(indices)}


def turn_y(angle):
    return [0, math.sin(angle / 2), 0, math.cos(angle / 2)]


def scene():
    buffer = Buffer()
    cube_mesh = box(buffer, 0.5, 0.5, 0.5)
    cube_mesh["material"] = 0
    floor_mesh = box(buffer, 3, 0.05, 3)
    floor_mesh["material"] = 1

    # Three seconds: a full turn in quarter-turn keys (interpolated along the shorter arc), a
    # bounce as a cubic spline with tangents (in, value, out per key), the camera gliding a
    # quarter of the way round, turning to keep the cube in view.
    times = [0.75 * k for k in range(5)]
    turns = sum((turn_y(math.pi / 2 * k) for k in range(5)), [])
    bounce_times = [0, 1.5, 3]
    bounce = []
    for height, slope in ((0.55, 0), (1.6, 0), (0.55, 0)):
        bounce += [0, slope, 0, 0, height, 0, 0, slope, 0]
    glide_times = [0, 3]
    glide, aims = [], []
    for angle in (0, math.pi / 4):
        glide += [5 * math.sin(angle), 1.8, 5 * math.cos(angle)]
        # The camera looks down its -z: turned about y by the angle, and down a little.
        pitch = -0.2
        aims += [math.sin(pitch / 2) * math.cos(angle / 2), math.sin(angle / 2) * math.cos(pitch / 2),
                 -math.sin(angle / 2) * math.sin(pitch / 2), math.cos(angle / 2) * math.cos(pitch / 2)]
    samplers = [
        {"input": buffer.floats(times, "SCALAR"), "output": buffer.floats(turns, "VEC4")},
        {"input": buffer.floats(bounce_times, "SCALAR"), "output": buffer.floats(bounce, "VEC3"),
         "interpolation": "CUBICSPLINE"},
        {"input": buffer.floats(glide_times, "SCALAR"), "output": buffer.floats(glide, "VEC3")},
        {"input": buffer.floats(glide_times, "SCALAR"), "output": buffer.floats(aims, "VEC4")},
    ]
    channels = [
        {"sampler": 0, "target": {"node": 0, "path": "rotation"}},
        {"sampler": 1, "target": {"node": 0, "path": "translation"}},
        {"sampler": 2, "target": {"node": 2, "path": "translation"}},
        {"sampler": 3, "target": {"node": 2, "path": "rotation"}},
    ]
    document = {
        "asset": {"version": "2.0", "generator": "make-gltf-scene.py"},
        "extensionsUsed": ["KHR_lights_punctual"],
        "extensions": {"KHR_lights_punctual": {"lights": [
            {"name": "Lamp", "type": "point", "color": [1, 0.85, 0.7], "intensity": 60},
            {"name": "Sun", "type": "directional", "color": [0.6, 0.7, 1], "intensity": 0.6},
        ]}},
        "scene": 0,
        "scenes": [{"nodes": [0, 1, 2, 3, 4]}],
        "nodes": [
            {"name": "Cube", "mesh": 0, "translation": [0, 0.55, 0]},
            {"name": "Floor", "mesh": 1},
            {"name": "Camera", "camera": 0, "translation": [0, 1.8, 5]},
            {"name": "Lamp", "translation": [2, 3, 2],
             "extensions": {"KHR_lights_punctual": {"light": 0}}},
            {"name": "Sun", "rotation": [-0.38, 0.2, 0.1, 0.9],
             "extensions": {"KHR_lights_punctual": {"light": 1}}},
        ],
        "cameras": [{"name": "Camera", "type": "perspective",
                     "perspective": {"yfov": 0.6, "znear": 0.1, "zfar": 100}}],
        "meshes": [{"name": "Cube", "primitives": [cube_mesh]},
                   {"name": "Floor", "primitives": [floor_mesh]}],
        "materials": [
            {"name": "Orange", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.45, 0.1, 1],
                                                        "metallicFactor": 0,
                                                        "roughnessFactor": 0.35}},
            {"name": "Grey", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.55, 1],
                                                      "metallicFactor": 0}},
        ],
        "animations": [{"name": "Action", "samplers": samplers, "channels": channels}],
        "accessors": buffer.accessors,
        "bufferViews": buffer.views,
        "buffers": [{"byteLength": len(buffer.data)}],
    }
    text = json.dumps(document, separators=(",", ":")).encode("ascii")
    text += b" " * (-len(text) % 4)
    data = buffer.data + b"\0" * (-len(buffer.data) % 4)
    return (b"glTF" + struct.pack("<II", 2, 12 + 8 + len(text) + 8 + len(data)) +
            struct.pack("<I", len(text)) + b"JSON" + text +
            struct.pack("<I", len(data)) + b"BIN\0" + data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "blender.glb"), "wb") as out:
        out.write(scene())


if __name__ == "__main__":
    main()
