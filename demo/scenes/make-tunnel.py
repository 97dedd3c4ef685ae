#!/usr/bin/env python3
"""Writes the sample demo's tunnel scene into a folder:

    make-tunnel.py DIR

tunnel.scn  bars 9-12: a flight down a tunnel, a ray-cast grid over tunnel.rto, the camera
            swaying and rolling; it fades out over its last second
tunnel.rto  the tunnel: a cylinder along z of radius 2, tunnel.png wrapped four times round it
            and repeated every 8 units along it
tunnel.png  the tunnel's 64 x 64 picture: glowing panels between bright seams

Like the other scenes, motion is a step every frame of scene time (30 frames a second).
"""
import importlib.util
import math
import os
import sys


def load(relative, name):
    """A module of the demo's other generators, whose file names are not module names."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), relative)
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


scenes = load("make-scenes.py", "make_scenes")
objects = load(os.path.join("..", "objects", "make-objects.py"), "make_objects")
FPS = scenes.FPS
vector = scenes.vector


def tunnel_pixel(x, y):
    if x % 16 < 2 or y % 16 < 2:
        return (140, 235, 255)
    glow = int(50 * math.sin(math.pi * (x % 16) / 16) * math.sin(math.pi * (y % 16) / 16))
    return (60 + glow, 50 + glow // 2, 150 + glow)


def primitive():
    return "\n".join([
        "RTOBJECT",
        "; The tunnel for tunnel.scn's grid.",
        "Cylinder RADIUS=2",
        "ColorMap tunnel.png",
        "Mapping CYLINDRICAL AXIS=Z SIZE=" + vector(4, 4, 8) + " WIDTH_WRAP=4",
    ]) + "\n"


def tunnel(seconds=8):
    last = seconds * FPS
    steps = scenes.fade_steps("fade_out", last - FPS, last, 1, 0)
    lines = [
        "SCENE",
        "; Down the tunnel: the grid covers the screen, so the scene clears only its depth.",
        "AddCamera eye",
        "AddPreProcess tunnel GRID tunnel.rto H_GRID=40 V_GRID=30 FADE_WITH_DISTANCE=3",
    ]
    for frame in range(0, last + 1):
        if frame:
            lines.append("WaitFor %d" % frame)
            lines += steps.get(frame, [])
        t = frame / FPS
        sway = (0.6 * math.sin(2 * math.pi * t / 4), 0.4 * math.sin(2 * math.pi * t / 2))
        lines.append("CameraPosition eye " + vector(sway[0], sway[1], 6 * t))
        lines.append("CameraRotation eye " + vector(8 * math.sin(2 * math.pi * t / 4),
                                                    4 * math.sin(2 * math.pi * t / 2), 20 * t))
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {"tunnel.scn": tunnel().encode("ascii"), "tunnel.rto": primitive().encode("ascii"),
             "tunnel.png": objects.png(64, 64, tunnel_pixel)}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
