#!/usr/bin/env python3
"""Writes the sample demo's LightWave objects and their picture into a folder:

    make-objects.py DIR

crate.lwo  a cube of 6 squares, one surface with a cubic colour map (crate.png)
ball.lwo   a smoothed sphere of 16 segments by 8 rings, shiny
spiky.lwo  the same sphere with every other point pushed out: the ball's morph target
flag.lwo   a flat banner of 8 by 4 squares, seen from both sides
star.lwo   a five-pointed star, a LightWave 6 object (LWO2): its two faces are concave outlines
           of ten points with the crate's picture placed by texture coordinates, its rim a gold
           surface smoothed within 80 degrees
crate.png  the crate's 100 x 100 picture: planks in a frame

The objects are LWOB files (big-endian IFF), but for the star; every face winds so that its
normal (p1 - p0) x (p2 - p0) points out of the object. Like objects from a modeller, the crate and the
flag are made of squares (the engine cuts the star's polygons itself as it loads it) and the crate's picture is not a power of two on its sides: they play
once "zar c --prepare" has triangulated the squares and resized the picture (128 x 128).
"""
import math
import os
import struct
import sys
import zlib


def chunk(ident, data):
    pad = b"\0" if len(data) % 2 else b""
    return ident + struct.pack(">I", len(data)) + data + pad


def sub_chunk(ident, data):
    pad = b"\0" if len(data) % 2 else b""
    return ident + struct.pack(">H", len(data)) + data + pad


def name_bytes(text):
    data = text.encode("ascii") + b"\0"
    return data + (b"\0" if len(data) % 2 else b"")


def fraction(value):
    return struct.pack(">H", int(round(value * 256)))


def lwob(points, surfaces, polygons, surface_chunks):
    """points: (x, y, z); polygons: (surface number from 1, point indices)."""
    body = chunk(b"PNTS", b"".join(struct.pack(">3f", *p) for p in points))
    body += chunk(b"SRFS", b"".join(name_bytes(s) for s in surfaces))
    pols = b""
    for surface, indices in polygons:
        pols += struct.pack(">H", len(indices))
        pols += b"".join(struct.pack(">H", i) for i in indices)
        pols += struct.pack(">H", surface)
    body += chunk(b"POLS", pols)
    for name, subs in surface_chunks:
        body += chunk(b"SURF", name_bytes(name) + b"".join(subs))
    return b"FORM" + struct.pack(">I", len(body) + 4) + b"LWOB" + body


def outward(points, a, b, c):
    """The triangle (a, b, c) or (a, c, b), whichever faces away from the origin."""
    p0, p1, p2 = points[a], points[b], points[c]
    e1 = [p1[i] - p0[i] for i in range(3)]
    e2 = [p2[i] - p0[i] for i in range(3)]
    n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
         e1[0] * e2[1] - e1[1] * e2[0])
    centre = [(p0[i] + p1[i] + p2[i]) / 3 for i in range(3)]
    return (a, b, c) if sum(n[i] * centre[i] for i in range(3)) > 0 else (a, c, b)


def outward_square(points, a, b, c, d):
    """The square (a, b, c, d) or (a, d, c, b), whichever faces away from the origin."""
    return (a, b, c, d) if outward(points, a, b, c) == (a, b, c) else (a, d, c, b)


def crate():
    points = [(x, y, z) for z in (-1.0, 1.0) for y in (-1.0, 1.0) for x in (-1.0, 1.0)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    polygons = [(1, outward_square(points, *face)) for face in faces]
    surface = [
        sub_chunk(b"COLR", bytes([255, 255, 255, 0])),
        sub_chunk(b"FLAG", struct.pack(">H", 0)),
        sub_chunk(b"DIFF", fraction(0.9)),
        sub_chunk(b"LUMI", fraction(0.1)),
        sub_chunk(b"CTEX", name_bytes("Cubic Image Map")),
        sub_chunk(b"TIMG", name_bytes("crate.png")),
        sub_chunk(b"TFLG", struct.pack(">H", 0x02 | 0x20)),  # y axis, pixel blending
        sub_chunk(b"TSIZ", struct.pack(">3f", 2.0, 2.0, 2.0)),
        sub_chunk(b"TCTR", struct.pack(">3f", 0.0, 0.0, 0.0)),
    ]
    return lwob(points, ["Crate"], polygons, [("Crate", surface)])


def ball(segments=16, rings=8, spike=0.0):
    points = [(0.0, 1.0, 0.0)]
    for ring in range(1, rings):
        latitude = math.pi / 2 - math.pi * ring / rings
        for segment in range(segments):
            longitude = 2 * math.pi * segment / segments
            r = 1.0 + spike if (ring + segment) % 2 == 0 else 1.0
            points.append((r * math.cos(latitude) * math.sin(longitude), r * math.sin(latitude),
                           r * math.cos(latitude) * math.cos(longitude)))
    points.append((0.0, -1.0, 0.0))
    south = len(points) - 1

    def at(ring, segment):
        return 1 + (ring - 1) * segments + segment % segments

    polygons = []
    for segment in range(segments):
        polygons.append((1, outward(points, 0, at(1, segment), at(1, segment + 1))))
        polygons.append((1, outward(points, south, at(rings - 1, segment),
                                    at(rings - 1, segment + 1))))
        for ring in range(1, rings - 1):
            a, b = at(ring, segment), at(ring, segment + 1)
            c, d = at(ring + 1, segment + 1), at(ring + 1, segment)
            polygons.append((1, outward(points, a, b, c)))
            polygons.append((1, outward(points, a, c, d)))
    surface = [
        sub_chunk(b"COLR", bytes([90, 140, 255, 0])),
        sub_chunk(b"FLAG", struct.pack(">H", 0x04)),  # smoothing
        sub_chunk(b"VDIF", struct.pack(">f", 0.8)),
        sub_chunk(b"VSPC", struct.pack(">f", 0.6)),
        sub_chunk(b"GLOS", struct.pack(">H", 64)),
    ]
    return lwob(points, ["Chrome"], polygons, [("Chrome", surface)])


def flag(columns=8, rows=4):
    points = [(2.0 * column / columns - 1.0, 0.5 - 1.0 * row / rows, 0.0)
              for row in range(rows + 1) for column in range(columns + 1)]

    def at(row, column):
        return row * (columns + 1) + column

    polygons = []
    for row in range(rows):
        for column in range(columns):
            a, b = at(row, column), at(row, column + 1)
            c, d = at(row + 1, column + 1), at(row + 1, column)
            polygons.append((1, (a, b, c, d)))
    surface = [
        sub_chunk(b"COLR", bytes([230, 40, 40, 0])),
        sub_chunk(b"FLAG", struct.pack(">H", 0x100)),  # double sided
        sub_chunk(b"DIFF", fraction(1.0)),
    ]
    return lwob(points, ["Banner"], polygons, [("Banner", surface)])


def lwo2_star(outer=1.0, inner=0.45, depth=0.25):
    """An LWO2 object: tags, a layer, points, faces, their surface tags, a UV map, a clip and
    two surfaces."""
    outline = []
    for k in range(10):
        angle = math.pi / 2 + math.pi * k / 5  # counter-clockwise from the top point
        r = outer if k % 2 == 0 else inner
        outline.append((r * math.cos(angle), r * math.sin(angle)))
    points = [(x, y, -depth) for x, y in outline] + [(x, y, depth) for x, y in outline]
    front = list(reversed(range(10)))  # clockwise seen from -z: faces the camera
    back = list(range(10, 20))
    faces = [(0, front), (0, back)]
    for k in range(10):
        a, b = k, (k + 1) % 10
        # The rim faces away from the outline: along (dy, -dx) of the edge a -> b.
        dx, dy = outline[b][0] - outline[a][0], outline[b][1] - outline[a][1]
        quad = (a, b, b + 10, a + 10)
        p0, p1, p2 = (points[i] for i in quad[:3])
        e1 = [p1[i] - p0[i] for i in range(3)]
        e2 = [p2[i] - p0[i] for i in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2])
        faces.append((1, quad if n[0] * dy - n[1] * dx > 0 else tuple(reversed(quad))))

    def vx(index):
        return struct.pack(">H", index)

    def level(ident, value):
        return sub_chunk(ident, struct.pack(">f", value) + vx(0))

    body = chunk(b"TAGS", name_bytes("Face") + name_bytes("Rim"))
    body += chunk(b"LAYR", struct.pack(">HH3f", 0, 0, 0, 0, 0) + name_bytes("star"))
    body += chunk(b"PNTS", b"".join(struct.pack(">3f", *p) for p in points))
    # LightWave's v runs up the picture.
    body += chunk(b"VMAP", b"TXUV" + struct.pack(">H", 2) + name_bytes("picture") + b"".join(
        vx(i) + struct.pack(">2f", (x + 1) / 2, (y + 1) / 2) for i, (x, y, _) in enumerate(points)))
    body += chunk(b"POLS", b"FACE" + b"".join(
        struct.pack(">H", len(corners)) + b"".join(vx(i) for i in corners) for _, corners in faces))
    body += chunk(b"PTAG", b"SURF" + b"".join(
        vx(i) + struct.pack(">H", tag) for i, (tag, _) in enumerate(faces)))
    body += chunk(b"CLIP", struct.pack(">I", 1) + sub_chunk(b"STIL", name_bytes("crate.png")))
    block_header = (b"\x80\0" + sub_chunk(b"CHAN", b"COLR") +  # its ordinal, then its channel
                    sub_chunk(b"ENAB", struct.pack(">H", 1)))
    block = (sub_chunk(b"IMAP", block_header) + sub_chunk(b"PROJ", struct.pack(">H", 5)) +
             sub_chunk(b"IMAG", vx(1)) + sub_chunk(b"VMAP", name_bytes("picture")) +
             sub_chunk(b"PIXB", struct.pack(">H", 1)))
    face = (sub_chunk(b"COLR", struct.pack(">3f", 1, 1, 1) + vx(0)) + level(b"DIFF", 0.9) +
            level(b"LUMI", 0.15) + sub_chunk(b"BLOK", block))
    rim = (sub_chunk(b"COLR", struct.pack(">3f", 1.0, 0.75, 0.2) + vx(0)) +
           level(b"DIFF", 0.7) + level(b"SPEC", 0.8) + level(b"GLOS", 0.4) +
           sub_chunk(b"SMAN", struct.pack(">f", math.radians(80))))
    body += chunk(b"SURF", name_bytes("Face") + name_bytes("") + face)
    body += chunk(b"SURF", name_bytes("Rim") + name_bytes("") + rim)
    return b"FORM" + struct.pack(">I", len(body) + 4) + b"LWO2" + body


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))

    def png_chunk(ident, data):
        return (struct.pack(">I", len(data)) + ident + data +
                struct.pack(">I", zlib.crc32(ident + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


CRATE_SIZE = 100


def crate_pixel(x, y):
    # Drawn in the units of a 64 x 64 picture, stretched to the picture's size.
    x, y = x * 64.0 / CRATE_SIZE, y * 64.0 / CRATE_SIZE
    frame = x < 6 or x >= 58 or y < 6 or y >= 58
    if frame:
        return (110, 70, 30)
    seam = int(y - 6) % 13 == 0
    grain = 20 * math.sin(x * 0.7 + int(y // 13) * 2.0)
    shade = 150 + int(grain)
    return (shade // 3, shade // 3, shade // 3) if seam else (shade, int(shade * 0.7), 60)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {"crate.lwo": crate(), "ball.lwo": ball(), "spiky.lwo": ball(spike=0.6),
             "flag.lwo": flag(), "star.lwo": lwo2_star(),
             "crate.png": png(CRATE_SIZE, CRATE_SIZE, crate_pixel)}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
