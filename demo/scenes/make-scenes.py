#!/usr/bin/env python3
"""Writes the sample demo's scene command files into a folder:

    make-scenes.py DIR

The soundtrack is eight bars of two seconds. Scene command files have no envelopes, so motion
is written as small steps, one every frame of scene time (30 frames a second): "WaitFor" the
frame, then a move or turn. The waits name absolute frames, so a slow display that misses a
frame catches up on the next instead of slowing the motion down. Cuts are camera jumps on the
bar lines.

crate.scn   bars 1-4: the crate turning in front of the flag, cut on every bar
ball.scn    bars 4-8: the shiny ball lit by two circling lights (defined in lights.scn, which
            it includes), with the flag scene nested behind it, on the stand of pedestal.3ds
            (written by make-studio-scene.py) whose lamp shines with a lens flare
lights.scn  the ball's two coloured lights
flag.scn    the flag on its own, waving; nested in ball.scn
"""
import math
import os
import sys

FPS = 30  # frames of scene time a second


def vector(*values):
    return '"' + " ".join("%g" % round(v, 5) for v in values) + '"'


def crate():
    lines = [
        "SCENE",
        "; The crate turns in front of the flag; the camera cuts on every bar.",
        "AddCamera eye",
        "CameraPosition eye " + vector(0, 0.5, -6),
        "AddLight sun DISTANT",
        "LightRotation sun " + vector(30, 35, 0),
        "LightColor sun " + vector(1, 0.95, 0.85),
        "LightIntensity sun 1",
        "AddLight fill POINT",
        "LightPosition fill " + vector(-4, 2, -3),
        "LightColor fill " + vector(0.3, 0.4, 0.8),
        "LightIntensity fill 0.6",
        "LoadObject crate.lwo",
        "LoadObject flag.lwo",
        "ObjectPosition flag.lwo " + vector(0, 0.2, 3),
        "ObjectSize flag.lwo " + vector(2.5, 2.5, 1),
    ]
    cameras = [(0, 0.5, -6), (3, 2, -4), (-3, -0.5, -4.5), (0, 3, -3.5)]
    for frame in range(1, 8 * FPS + 1):
        lines.append("WaitFor %d" % frame)
        lines.append("RotateObject crate.lwo " + vector(1.5, 0.4, 0))
        if frame % (2 * FPS) == 0 and frame // (2 * FPS) < len(cameras):
            x, y, z = cameras[frame // (2 * FPS)]
            lines.append("CameraPosition eye " + vector(x, y, z))
            heading = math.degrees(math.atan2(-x, -z))
            pitch = -math.degrees(math.atan2(-y, math.hypot(x, z)))
            lines.append("CameraRotation eye " + vector(heading, pitch, 0))
    return "\n".join(lines) + "\n"


def lights():
    return "\n".join([
        "SCENE",
        "; Two coloured lights for the ball: one warm, one cold. ball.scn moves them.",
        "AddLight warm POINT",
        "LightColor warm " + vector(1, 0.6, 0.3),
        "LightIntensity warm 1",
        "AddLight cold POINT",
        "LightColor cold " + vector(0.3, 0.6, 1),
        "LightIntensity cold 1",
    ]) + "\n"


def ball():
    lines = [
        "SCENE",
        "; The ball, its circling lights, and the flag scene nested behind it. For its first bar",
        "; it shares the screen with the crate: a small window that keeps the crate's picture.",
        "Background 0",
        "Viewport WIDTH=0.45 HEIGHT=0.45 X=0.52 Y=0.52",
        "AddCamera eye",
        "CameraPosition eye " + vector(0, 0, -4),
        "IncludeScene lights.scn",
        "; The 3D Studio stand under the ball, and its lamp with a lens flare.",
        "IncludeScene pedestal.3ds",
        "LoadObject ball.lwo",
        "LoadObject flag.scn",
        "ObjectPosition flag.scn " + vector(0, 0, 4),
    ]
    radius = 4
    for frame in range(0, 10 * FPS + 1):
        if frame:
            lines.append("WaitFor %d" % frame)
            lines.append("MoveCamera eye " + vector(0, 0, 1.5 / (10 * FPS)))
            lines.append("RotateObject flag.scn " + vector(0, 0, 0.1))
        if frame == 2 * FPS:
            lines.append("; The crate has gone: the ball takes the whole screen.")
            lines.append("Background 1")
            lines.append("Viewport")
        angle = 2 * math.pi * frame / (4 * FPS)
        lines.append("LightPosition warm " +
                     vector(radius * math.sin(angle), 1.5, -radius * math.cos(angle)))
        lines.append("LightPosition cold " +
                     vector(-radius * math.sin(angle), -1, radius * math.cos(angle)))
    return "\n".join(lines) + "\n"


def flag():
    lines = [
        "SCENE",
        "; The flag alone, waving by turning a little back and forth.",
        "LoadObject flag.lwo",
        "ObjectSize flag.lwo " + vector(3, 3, 1),
    ]
    for frame in range(1, 10 * FPS + 1):
        lines.append("WaitFor %d" % frame)
        lines.append("ObjectRotation flag.lwo " +
                     vector(20 * math.sin(2 * math.pi * frame / FPS), 0, 0))
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, text in {"crate.scn": crate(), "ball.scn": ball(), "lights.scn": lights(),
                       "flag.scn": flag()}.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
