#!/usr/bin/env python3
"""Writes the sample demo's 3D Studio scene into a folder:

    make-studio-scene.py DIR

pedestal.3ds  the stand under the ball (ball.scn includes it): a twelve-sided slab with a
              smooth, shiny top and flat gold sides, and a warm lamp above and behind the ball
              whose lens flare shines past its right side. Its keyframer part turns the slab
              once in 20 seconds (600 frames at 3D Studio's 30 a second, the segment; the
              track repeats), so its flat gold sides catch the lamp in turn; the segment starts
              at frame 0 and outlasts the ball's 10 seconds, so ball.scn's waits, which count
              in this clock's frames, are reached as before.

3D Studio files are chunks of a 16-bit identifier and a 32-bit length (header included),
little-endian, and count z up: the engine exchanges y and z and reverses every face's corners.
The scene is built here in the engine's axes and written out in the file's.
"""
import math
import os
import struct
import sys


def chunk(ident, data=b"", children=()):
    body = data + b"".join(children)
    return struct.pack("<HI", ident, 6 + len(body)) + body


def text(value):
    return value.encode("ascii") + b"\0"


def percentage(ident, value):
    return chunk(ident, children=[chunk(0x0030, struct.pack("<h", value))])


def color(ident, r, g, b):
    return chunk(ident, children=[chunk(0x0011, bytes([r, g, b]))])


def file_point(p):
    """An engine point (x, y up, z ahead) as the file writes it (x, y ahead, z up)."""
    return struct.pack("<3f", p[0], p[2], p[1])


def file_face(points, p, q, r, outward):
    """The engine triangle (p, q, r), turned so that its normal (q - p) x (r - p) points along
    outward, as the file's face: the engine reads the corners in reverse order."""
    e1 = [points[q][i] - points[p][i] for i in range(3)]
    e2 = [points[r][i] - points[p][i] for i in range(3)]
    n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
         e1[0] * e2[1] - e1[1] * e2[0])
    if sum(n[i] * outward[i] for i in range(3)) < 0:
        q, r = r, q
    return (r, q, p)


def pedestal(sides=12, radius=1.3, top=-1.02, bottom=-1.5):
    points = [(0.0, top, 0.0)]
    for y in (top, bottom):
        for k in range(sides):
            angle = 2 * math.pi * k / sides
            points.append((radius * math.sin(angle), y, radius * math.cos(angle)))
    faces, top_faces, rim_faces = [], [], []
    for k in range(sides):
        a, b = 1 + k, 1 + (k + 1) % sides  # top ring
        c, d = a + sides, b + sides          # bottom ring
        top_faces.append(len(faces))
        faces.append(file_face(points, 0, a, b, (0, 1, 0)))
        middle = 2 * math.pi * (k + 0.5) / sides
        out = (math.sin(middle), 0, math.cos(middle))
        rim_faces += [len(faces), len(faces) + 1]
        faces.append(file_face(points, a, b, d, out))
        faces.append(file_face(points, a, d, c, out))

    def group(name, indices):
        return chunk(0x4130, text(name) + struct.pack("<H", len(indices)) +
                     b"".join(struct.pack("<H", i) for i in indices))

    mesh = chunk(0x4100, children=[
        chunk(0x4110, struct.pack("<H", len(points)) + b"".join(file_point(p) for p in points)),
        chunk(0x4120, struct.pack("<H", len(faces)) +
              b"".join(struct.pack("<4H", *face, 0) for face in faces),
              [group("Marble", top_faces), group("Gold", rim_faces)]),
    ])
    return chunk(0x4000, text("Pedestal"), [mesh])


def materials():
    marble = chunk(0xAFFF, children=[
        chunk(0xA000, text("Marble")),
        color(0xA020, 200, 205, 215),
        color(0xA030, 255, 255, 255),
        percentage(0xA040, 40),   # glossiness 8
        percentage(0xA041, 60),   # a highlight of 0.6
        chunk(0xA100, struct.pack("<H", 3)),  # Phong: smoothed
    ])
    gold = chunk(0xAFFF, children=[
        chunk(0xA000, text("Gold")),
        color(0xA020, 200, 150, 40),
        color(0xA030, 255, 220, 120),
        percentage(0xA040, 20),   # glossiness 4
        percentage(0xA041, 30),
        chunk(0xA100, struct.pack("<H", 1)),  # flat
    ])
    return [marble, gold]


def lamp():
    """A warm point light above and behind the ball, to its right; its flare is half the
    default size."""
    light = chunk(0x4600, file_point((1.7, 1.2, 1.6)), [
        chunk(0x0011, bytes([255, 225, 170])),
        chunk(0x465B, struct.pack("<f", 0.9)),
        chunk(0x465A, struct.pack("<f", 0.5)),
    ])
    return chunk(0x4000, text("Lamp"), [light])


def track(ident, keys, flags=0):
    """A keyframer track: flags, 8 unused bytes, the key count, then each key's frame, its
    spline flags (0: no parameters) and its values."""
    data = struct.pack("<HIII", flags, 0, 0, len(keys))
    for frame, values in keys:
        data += struct.pack("<IH", frame, 0) + struct.pack("<%df" % len(values), *values)
    return chunk(ident, data)


def keyframer(frames=600):
    """The slab's node: it turns about the file's z (up) a third of a revolution every third of
    the segment (a key turns the short way, so each stays under half a revolution), the
    rotation track flagged to repeat (2)."""
    third = 2 * math.pi / 3
    turns = [(0, (0.0, 0.0, 0.0, 1.0))] + [(frames * k // 3, (third, 0.0, 0.0, 1.0))
                                            for k in (1, 2, 3)]
    node = chunk(0xB002, children=[
        chunk(0xB030, struct.pack("<H", 0)),
        chunk(0xB010, text("Pedestal") + struct.pack("<HHH", 0x4000, 0, 0xFFFF)),
        chunk(0xB013, file_point((0, 0, 0))),
        track(0xB020, [(0, (0.0, 0.0, 0.0))]),
        track(0xB021, turns, flags=2),
    ])
    return chunk(0xB000, children=[chunk(0xB008, struct.pack("<II", 0, frames)), node])


def studio_file():
    editor = chunk(0x3D3D, children=[chunk(0x3D3E, struct.pack("<I", 3))] + materials() +
                   [pedestal(), lamp()])
    return chunk(0x4D4D, children=[chunk(0x0002, struct.pack("<I", 3)), editor, keyframer()])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "pedestal.3ds"), "wb") as out:
        out.write(studio_file())


if __name__ == "__main__":
    main()
