#!/usr/bin/env python3
"""Writes the sample demo's scene command files into a folder:

    make-scenes.py DIR

The soundtrack is sixteen bars of two seconds. Scene command files have no envelopes, so motion
is written as small steps, one every frame of scene time (30 frames a second): "WaitFor" the
frame, then a move or turn. The waits name absolute frames, so a slow display that misses a
frame catches up on the next instead of slowing the motion down. Cuts are camera jumps on the
bar lines.

crate.scn   bars 1-4: the crate turning in front of the flag among stars, with the LightWave 6
            star spinning beside it, cut on every bar, faded in over the first second
ball.scn    bars 4-8: the shiny ball lit by two circling lights (defined in lights.scn, which
            it includes), with the flag scene nested behind it, on the stand of pedestal.3ds
            (written by make-studio-scene.py) whose lamp shines with a lens flare; a white
            flash at 10 s
lights.scn  the ball's two coloured lights
flag.scn    the flag on its own, waving; nested in ball.scn
orbit.lws   bars 13-15: a LightWave scene: the ball circles the turning crate on a null
            object, swelling into its spiky morph target and back on every bar, lit by a
            pulsing sun with a lens flare, in fog, seen by a camera that keeps the crate in aim
swing.lws   a LightWave scene of version 5 (as LightWave 6 and later save them), in orbit.scn
            at the lower right: the spiky ball hangs from a turning null object that swings
            back and forth, bobs, and pulses in size, each channel an envelope block of its
            own span type (Hermite, 2-D Bezier, linear, stepped, TCB) and behaviours
orbit.scn   includes orbit.lws and swing.lws; its waits count orbit.lws's own frames
"""
import math
import os
import sys

FPS = 30  # frames of scene time a second


def vector(*values):
    return '"' + " ".join("%g" % round(v, 5) for v in values) + '"'


# Screen processes change in steps too: a fade is removed and added again at its next level.
def fade_steps(name, first, last, start, end):
    """Lines by frame: the fade "name" from level start at frame first to end at frame last. A
    fade that ends at level 1 goes then; any other stays at its end level."""
    steps = {first: ["AddPostProcess %s FADE %g" % (name, start)]}
    for frame in range(first + 1, last + 1):
        level = start + (end - start) * (frame - first) / (last - first)
        steps[frame] = ["RemovePostProcess " + name]
        if frame < last or end != 1:
            steps[frame].append("AddPostProcess %s FADE %g" % (name, round(level, 4)))
    return steps


def crate():
    # Star field behind everything, and a fade-in over the first second.
    steps = fade_steps("fade_in", 0, FPS, 0, 1)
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
        "LoadObject star.lwo",
        "ObjectPosition star.lwo " + vector(-2.2, 1.2, 0.5),
        "ObjectSize star.lwo " + vector(0.7, 0.7, 0.7),
        "ObjectPosition flag.lwo " + vector(0, 0.2, 3),
        "ObjectSize flag.lwo " + vector(2.5, 2.5, 1),
        "AddPreProcess stars STARBALL COLOR=" + vector(1, 1, 1) + " COLOR2=" +
        vector(0.5, 0.6, 1) + " RADIUS=60 STARS=4000",
    ] + steps[0]
    cameras = [(0, 0.5, -6), (3, 2, -4), (-3, -0.5, -4.5), (0, 3, -3.5)]
    for frame in range(1, 8 * FPS + 1):
        lines.append("WaitFor %d" % frame)
        lines += steps.get(frame, [])
        lines.append("RotateObject crate.lwo " + vector(1.5, 0.4, 0))
        lines.append("RotateObject star.lwo " + vector(2, 0, 0))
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
    # A white flash on the bar line at 10 s of the demo (4 s into this scene), gone in a beat.
    flash = {4 * FPS: ["AddPostProcess flash BLEND ALPHA=0.8 COLOR=" + vector(1, 1, 1)]}
    for step in range(1, 8):
        flash[4 * FPS + step] = ["RemovePostProcess flash",
                                 "AddPostProcess flash BLEND ALPHA=%g COLOR=" % (0.8 - 0.1 * step) +
                                 vector(1, 1, 1)]
    flash[4 * FPS + 8] = ["RemovePostProcess flash"]
    radius = 4
    for frame in range(0, 10 * FPS + 1):
        if frame:
            lines.append("WaitFor %d" % frame)
            lines += flash.get(frame, [])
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


def envelope(keys, end=1):
    """A LightWave value envelope of (frame, value) keys, linear between them."""
    lines = ["(envelope)", "  1", "  %d" % len(keys)]
    for frame, value in keys:
        lines += ["  %g" % round(value, 5), "  %d 1 0 0 0" % frame]
    return "\n".join(lines + ["  EndBehavior %d" % end])


def motion(keys, end=1):
    """A LightWave motion of (frame, x, y, z, heading, pitch, bank) keys, linear between them."""
    lines = ["(unnamed)", "  9", "  %d" % len(keys)]
    for frame, *channels in keys:
        lines += ["  " + " ".join("%g" % round(v, 5) for v in channels) + " 1 1 1",
                  "  %d 1 0 0 0" % frame]
    return "\n".join(lines + ["EndBehavior %d" % end])


def orbit_lws():
    bar = 2 * FPS
    length = 4 * bar
    # Every half bar the sun flares up and settles again.
    pulse = [(frame, 1.3 if frame % (bar // 2) == 0 else 0.7)
             for frame in range(0, length + 1, bar // 4)]
    lines = [
        "LWSC",
        "1",
        "",
        "FirstFrame 0",
        "LastFrame %d" % length,
        "FrameStep 1",
        "FramesPerSecond %d" % FPS,
        "",
        "AddNullObject Hub",
        "ObjectMotion " + motion([(0, 0, 0, 0, 0, 0, 0), (length, 0, 0, 0, 720, 0, 0)]),
        "",
        "LoadObject ball.lwo",
        "ObjectMotion " + motion([(0, 2.6, 0.4, 0, 0, 0, 0)]),
        "ParentObject 1",
        "MorphTarget 3",
        "Metamorph " + envelope([(frame, 0.0 if frame % bar == 0 else 1.0)
                                 for frame in range(0, length + 1, bar // 2)]),
        "",
        "LoadObject spiky.lwo",
        "UnseenByCamera 1",
        "",
        "LoadObject crate.lwo",
        "ObjectMotion " + motion([(0, 0, 0, 0, 0, 0, 0), (length, 0, 0, 0, -180, 90, 0)]),
        "",
        "AmbientColor 255 255 255",
        "AmbIntensity 0.15",
        "",
        "AddLight",
        "LightName Sun",
        "LightMotion " + motion([(0, -2, 2.2, -3, 0, 0, 0), (length, 2, 2.2, -3, 0, 0, 0)]),
        "LightColor 255 220 160",
        "LgtIntensity " + envelope(pulse),
        "LightType 1",
        "LensFlare 1",
        "FlareIntensity " + envelope([(frame, 0.25 * value) for frame, value in pulse]),
        "LensFlareOptions 47",
        "FlareStarFilter 6",
        "FlareRandStreakDens 40",
        "",
        "ShowCamera 1 0",
        "CameraMotion " + motion([(0, 0, 2, -9, 0, 0, 0), (length, 0, 3, -6, 0, 0, 0)]),
        "TargetObject 4",
        "ZoomFactor 3.2",
        "",
        "BackdropColor 8 10 30",
        "FogType 1",
        "FogMinDist 8",
        "FogMaxDist 20",
        "FogMinAmount 0",
        "FogMaxAmount 1",
        "BackdropFog 1",
    ]
    return "\n".join(lines) + "\n"


def channels(keys_by_channel):
    """LightWave 6 motion channels: {channel: ([(seconds, value, span type, p1..p6)], pre,
    post)}; the channels left out stand still at 0 (position, rotation) or 1 (scale)."""
    lines = ["NumChannels 9"]
    for channel in range(9):
        keys, pre, post = keys_by_channel.get(
            channel, ([(0, 1.0 if channel >= 6 else 0.0, 0)], 1, 1))
        lines += ["Channel %d" % channel, "{ Envelope", "  %d" % len(keys)]
        for seconds, value, span, *params in keys:
            params = list(params) + [0] * (6 - len(params))
            lines.append("  Key %g %g %d " % (round(value, 5), round(seconds, 5), span) +
                         " ".join("%g" % round(p, 5) for p in params))
        lines += ["  Behaviors %d %d" % (pre, post), "}"]
    return "\n".join(lines)


def swing_lws():
    hermite, bezier2, linear, stepped, tcb = 1, 5, 3, 4, 0
    constant, repeat, oscillate, offset_repeat = 1, 2, 3, 4
    swing = 0.6  # radians either way
    lines = [
        "LWSC",
        "5",
        "",
        "FirstFrame 0",
        "LastFrame %d" % (8 * FPS),
        "FrameStep 1",
        "FramesPerSecond %d" % FPS,
        "",
        "AddNullObject 10000000 Swing Pivot",
        "ObjectMotion",
        # Position; a heading turning once in four seconds and on (offset repeat); a bank
        # swinging from side to side with flat Hermite tangents, back and forth (oscillate).
        channels({0: ([(0, 3.3, 0)], constant, constant),
                  1: ([(0, -0.3, 0)], constant, constant),
                  2: ([(0, 0.5, 0)], constant, constant),
                  3: ([(0, 0, linear), (4, 2 * math.pi, linear)], offset_repeat, offset_repeat),
                  5: ([(0, -swing, hermite), (1, swing, hermite)], oscillate, oscillate)}),
        "",
        "LoadObjectLayer 1 10000001 spiky.lwo",
        "ParentItem 10000000",
        "ObjectMotion",
        # Hanging below the pivot, bobbing on 2-D Bezier handles a third of a span long, its size
        # pulsing in steps on the beat, and turning on a TCB spline.
        channels({1: ([(0, -1.4, bezier2, 0, 0, 1 / 6, 0.3),
                       (0.5, -1.1, bezier2, -1 / 6, 0, 1 / 6, 0),
                       (1, -1.4, bezier2, -1 / 6, 0.3)], repeat, repeat),
                  3: ([(0, 0, tcb), (1, 1.5, tcb, 0.5), (2, 0, tcb)], repeat, repeat),
                  6: ([(0, 0.35, stepped), (0.5, 0.42, stepped), (1, 0.35, stepped)], repeat,
                      repeat),
                  7: ([(0, 0.35, stepped), (0.5, 0.42, stepped), (1, 0.35, stepped)], repeat,
                      repeat),
                  8: ([(0, 0.35, stepped), (0.5, 0.42, stepped), (1, 0.35, stepped)], repeat,
                      repeat)}),
    ]
    return "\n".join(lines) + "\n"


def orbit_scn():
    return "\n".join([
        "SCENE",
        "; The LightWave scenes, and from the third bar a crate grown by half.",
        "IncludeScene orbit.lws",
        "IncludeScene swing.lws",
        "WaitFor %d" % (4 * FPS),
        "ObjectSize crate.lwo " + vector(1.5, 1.5, 1.5),
    ]) + "\n"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, text in {"crate.scn": crate(), "ball.scn": ball(), "lights.scn": lights(),
                       "flag.scn": flag(), "orbit.lws": orbit_lws(), "swing.lws": swing_lws(),
                       "orbit.scn": orbit_scn()}.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
