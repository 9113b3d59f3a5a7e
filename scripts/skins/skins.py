"""The 18 runner skins, the crown and the skin gallery, written as templates."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from lib import *  # noqa

O = (0, 0, 0)
TURN = [0, -22, 0]  # the face looks at the camera, turned a little towards the race direction
FOOT_POS = (0.1, -0.6, -0.25)  # where the foot shows when the skin is seen on its own
FOOT_ROT = [0, 90, 0]  # toe along the race direction in that view
FOOT_SCALE = 1.15  # kept by the copies on the leg ends


def skin(name, model, foot, extra=None, size=None, turn=TURN, keep=1):
    """The skin: its model (the first `keep` round pieces stay square to the axes so that the
    model measures its true depth; the rest turns to the camera), its foot, more decoration."""
    comps = [{"type": "MeshOffset", "Size": size}] if size else None
    body = model[:keep] + [group("Face", model[keep:], rot=turn)] if keep else [group("Turn", model, rot=turn)]
    children = [group("Model", body), group("Foot", foot, FOOT_POS, FOOT_ROT, FOOT_SCALE)]
    children += extra or []
    return node(name, comps=comps, children=children)


def ear_pyramid(w, h, d, lean=0.0):
    return pyramid([(-w / 2, 0, -d / 2), (w / 2, 0, -d / 2), (w / 2 * 0.7, 0, d / 2), (-w / 2 * 0.7, 0, d / 2)],
                   (0, h, lean))


def tri(w, h, depth):
    return prism([(-w / 2, 0), (w / 2, 0), (0, h)], depth)


# ---------------------------------------------------------------- feet
# Local +Y runs up the leg, the sole faces -Y, the toe points to +Z, the width runs along X.


def paw(color, pad=None, toes=None, cuff=None, length=0.32):
    toes = toes or color
    parts = [ball("Paw", color, (0, 0.06, 0), [0.25, 0.16, length])]
    for i, x in enumerate((-0.075, 0, 0.075)):
        parts.append(ball("Toe%d" % (i + 1), toes, (x, 0.075, length * 0.4 - abs(x) * 0.3), [0.1, 0.1, 0.1]))
    if pad:
        parts.append(ball("Pad", pad, (0, -0.01, -0.02), [0.15, 0.04, 0.17], lit=False))
        for i, x in enumerate((-0.065, 0, 0.065)):
            parts.append(ball("Bean%d" % (i + 1), pad, (x, 0.0, length * 0.36 - abs(x) * 0.3), [0.055, 0.03, 0.055],
                              lit=False))
    if cuff:
        parts.append(cylinder("Cuff", cuff, (0, 0.13, -0.02), 0.2, 0.06))
    return parts


def webbed(color, toe_color=None, pads=False):
    fan = prism([(-0.05, -0.07), (0.05, -0.07), (0.15, 0.17), (0.05, 0.22), (-0.05, 0.22), (-0.15, 0.17)], 0.05,
                "xz")
    parts = [
        ball("Ankle", color, (0, 0.07, -0.04), [0.12, 0.14, 0.12]),
        custom("Web", color, fan, (0, 0.0, 0)),
    ]
    for i, (x, z) in enumerate(((-0.12, 0.16), (0, 0.21), (0.12, 0.16))):
        parts.append(ball("Toe%d" % (i + 1), toe_color or color, (x, 0.01, z), [0.08, 0.07, 0.09] if not pads else
                          [0.1, 0.08, 0.1]))
    return parts


def bird_foot(color):
    parts = [ball("Ankle", color, (0, 0.06, -0.03), [0.1, 0.14, 0.1])]
    for i, yaw in enumerate((-32, 0, 32)):
        parts.append(group("Toe%d" % (i + 1), [
            capsule("Bone", color, (0, 0.0, 0.11), 0.075, 0.24, rot=[90, 0, 0]),
        ], (0, 0.02, -0.02), [0, yaw, 0]))
    parts.append(capsule("Heel", color, (0, 0.02, -0.1), 0.07, 0.14, rot=[90, 0, 0]))
    return parts


# ---------------------------------------------------------------- the skins


def pig():
    C, D, N = "#FFA3C8", "#FF7FB0", "#C2457A"
    R = [0.52, 0.48, 0.5]
    model = [
        ball("Head", C, O, [1.04, 0.96, 1]),
        ball("EarL", D, (-0.27, 0.4, -0.06), [0.24, 0.22, 0.07], [-55, 0, 35]),
        ball("EarR", D, (0.27, 0.4, -0.06), [0.24, 0.22, 0.07], [-55, 0, -35]),
        on("Snout", O, R, 0, -6, 0.0, [
            cylinder("Disc", D, (0, 0, -0.03), 0.32, 0.12, rot=[90, 0, 0], depth=0.23),
            ball("NostrilL", N, (-0.065, 0, -0.092), [0.055, 0.085, 0.02], lit=False),
            ball("NostrilR", N, (0.065, 0, -0.092), [0.055, 0.085, 0.02], lit=False),
        ]),
        *eyes(O, R, 19, 15, 0.21, 0.26),
        *cheeks(O, R, 36, -6, "#FF6F9E"),
        mouth("Smile", O, R, 0, -31, 0.11, 0.055),
        group("Tail", curve("Curl", C, [(0, 0), (-0.09, 0.0), (-0.13, 0.07), (-0.08, 0.12), (-0.03, 0.08),
                                        (-0.06, 0.04)], 0.06), (-0.5, 0.02, 0.1)),
    ]
    foot = [
        ball("Trotter", C, (0, 0.08, 0), [0.24, 0.16, 0.3]),
        ball("Hoof", "#8E4A5E", (0, 0.01, 0.01), [0.26, 0.08, 0.32]),
        box("Split", "#5E2B3C", (0, 0.01, 0.13), [0.02, 0.07, 0.09]),
    ]
    return skin("PIG", model, foot)


def rabbit():
    C, P = "#F7F3FF", "#FFADCB"
    R = [0.5, 0.47, 0.48]

    def ear(nm, x, tilt):
        return group(nm, [
            capsule("Outer", C, (0, 0.27, 0), 0.2, 0.58, depth=0.13),
            capsule("Inner", P, (0, 0.27, -0.05), 0.1, 0.42, depth=0.05),
        ], (x, 0.36, 0.04), [-6, 0, tilt])

    model = [
        ball("Head", C, O, [1, 0.94, 0.96]),
        ear("EarL", -0.16, 12),
        ear("EarR", 0.16, -16),
        *eyes(O, R, 19, 8, 0.23, 0.29),
        on("Nose", O, R, 0, -9, 0.01, [custom("Tip", "#FF7FB0", prism([(-0.045, 0.025), (0.045, 0.025), (0, -0.03)],
                                                                      0.04))]),
        mouth("Smile", O, R, 0, -20, 0.1, 0.055, tongue=None),
        on("Teeth", O, R, 0, -20, 0.012, [
            box("ToothL", WHITE, (-0.022, -0.025, 0), [0.04, 0.05, 0.02], lit=False),
            box("ToothR", WHITE, (0.022, -0.025, 0), [0.04, 0.05, 0.02], lit=False),
        ]),
        *cheeks(O, R, 34, -8, "#FF9CC0"),
        ball("Tail", WHITE, (-0.5, -0.2, 0.08), 0.22),
    ]
    foot = [
        ball("Foot", C, (0, 0.06, 0.03), [0.24, 0.14, 0.4]),
        ball("Pad", P, (0, -0.005, 0.0), [0.13, 0.03, 0.18], lit=False),
        *[ball("Bean%d" % i, P, (x, 0.0, 0.16), [0.05, 0.03, 0.05], lit=False)
          for i, x in enumerate((-0.06, 0, 0.06), 1)],
    ]
    return skin("Rabbit", model, foot)


def chick():
    C, S, B = "#FFEA70", "#FFFDF5", "#FF9F1C"
    R = [0.5, 0.48, 0.5]
    teeth = []
    for i in range(10):
        yaw = i * 36 + 18
        p, ro = surf(O, R, yaw, -10, 0.012)
        teeth.append(custom("Shard%d" % (i + 1), S, tri(0.2, 0.13, 0.03), p, [ro[0], ro[1], 0], 1))
    model = [
        ball("Head", C, O, [1, 0.96, 1]),
        ball("Shell", S, (0, -0.21, 0), [1.06, 0.7, 1.06]),
        group("ShellTeeth", teeth, (0, -0.06, 0)),
        group("Tuft", [
            capsule("Feather1", "#FFD23F", (0, 0.1, 0), 0.07, 0.2),
            capsule("Feather2", "#FFD23F", (-0.06, 0.08, 0), 0.06, 0.16, rot=[0, 0, 35]),
            capsule("Feather3", "#FFD23F", (0.06, 0.08, 0), 0.06, 0.16, rot=[0, 0, -35]),
        ], (0, 0.42, 0.02)),
        *eyes(O, R, 18, 12, 0.23, 0.28),
        on("Beak", O, R, 0, -4, 0.0, [
            custom("Upper", B, pyramid([(-0.075, 0, 0), (0, 0.05, 0), (0.075, 0, 0), (0, -0.04, 0)], (0, 0.0, -0.13))),
        ]),
        *cheeks(O, R, 35, -8, "#FF9C8A"),
        ball("WingL", "#FFD84D", (-0.48, 0.03, 0.03), [0.12, 0.28, 0.22], [0, 0, -25]),
        ball("WingR", "#FFD84D", (0.48, 0.03, 0.03), [0.12, 0.28, 0.22], [0, 0, 25]),
    ]
    return skin("Chick", model, bird_foot(B), keep=2)


def duck():
    C, B, B2 = "#FFD23F", "#FF8A1E", "#F2650F"
    R = [0.5, 0.5, 0.5]
    ring = []
    for i in range(16):
        a = math.radians(i * 22.5)
        ring.append(ball("Ring%d" % (i + 1), "#FF5C8A" if (i // 2) % 2 == 0 else WHITE,
                         (0.47 * math.sin(a), -0.24, 0.47 * math.cos(a)), 0.2))
    model = [
        ball("Head", C, O, 1),
        on("Bill", O, R, 0, -5, 0.0, [
            ball("Upper", B, (0, 0.015, -0.06), [0.38, 0.1, 0.26]),
            ball("Lower", B2, (0, -0.04, -0.05), [0.3, 0.07, 0.2]),
        ]),
        *eyes(O, R, 20, 17, 0.21, 0.26),
        *cheeks(O, R, 38, -2, "#FF8F6B"),
        group("Curl", [
            capsule("Curl1", C, (0, 0.06, 0), 0.07, 0.16, rot=[0, 0, -20]),
            capsule("Curl2", C, (0.04, 0.13, 0), 0.06, 0.11, rot=[0, 0, -80]),
        ], (0, 0.45, 0)),
        custom("Tail", C, pyramid([(-0.05, -0.08, -0.08), (0.05, 0.0, -0.08), (0.05, 0.0, 0.08), (-0.05, -0.08, 0.08)],
                                  (-0.2, 0.14, 0)), (-0.44, 0.02, 0.06)),
        ball("WingL", "#FFC21F", (-0.47, -0.02, 0.05), [0.12, 0.26, 0.3], [0, 0, -20]),
        ball("WingR", "#FFC21F", (0.47, -0.02, 0.05), [0.12, 0.26, 0.3], [0, 0, 20]),
        group("SwimRing", ring),
    ]
    return skin("Duck", model, webbed(B))


def frog():
    C, L = "#7ED957", "#C9F59A"
    HC = (0, -0.06, 0)
    R = [0.56, 0.42, 0.5]
    bumps, eyes_ = [], []
    for side, nm in ((-1, "L"), (1, "R")):
        bc = (side * 0.21, 0.28, -0.1)
        bumps.append(ball("Bump" + nm, C, bc, 0.38))
        p, ro = surf(bc, 0.19, side * 6, 10, 0.0)
        eyes_.append(eye("Eye" + nm, p, ro, 0.26, 0.28))
    model = [
        ball("Head", C, HC, [1.12, 0.84, 1]),
        *bumps, *eyes_,
        mouth("Smile", HC, R, 0, -2, 0.34, 0.1),
        *cheeks(HC, R, 40, -2, "#FF8FB1", (0.14, 0.08, 0.04)),
        *[patch("Spot%d" % i, "#5CC44A", HC, R, y, p, s) for i, (y, p, s) in
          enumerate(((70, 30, [0.12, 0.1, 0.05]), (-75, 36, [0.1, 0.08, 0.05]), (100, 5, [0.09, 0.08, 0.05])), 1)],
    ]
    foot = webbed("#5CC94A", "#A7EA79", pads=True)
    return skin("Frog", model, foot)


def fish():
    C, F, Bl = "#3EC1F3", "#FFD23F", "#E6F8FF"
    R = [0.6, 0.46, 0.42]
    lobe_up = prism([(-0.46, 0.03), (-0.84, 0.42), (-0.74, 0.02)], 0.09)
    lobe_dn = prism([(-0.46, -0.03), (-0.74, -0.02), (-0.84, -0.42)], 0.09)
    dorsal = prism([(0.18, 0.38), (-0.3, 0.36), (-0.3, 0.64)], 0.08)
    model = [
        ball("Fish", C, O, [1.2, 0.92, 0.84]),
        cylinder("Stripe", F, (-0.12, 0, 0), 0.93, 0.13, rot=[0, 0, 90], depth=0.855),
        custom("TailUp", F, lobe_up), custom("TailDown", F, lobe_dn), custom("Dorsal", F, dorsal),
        ball("FinL", F, (0.02, -0.2, -0.36), [0.24, 0.08, 0.1], [0, 20, 25]),
        ball("FinR", F, (0.02, -0.2, 0.36), [0.24, 0.08, 0.1], [0, -20, 25]),
        eye("EyeL", *surf(O, R, 44, 16), 0.27, 0.31, look=(0.18, -0.04)),
        eye("EyeR", *surf(O, R, 136, 16), 0.27, 0.31, look=(-0.18, -0.04)),
        patch("CheekL", "#FF8FB1", O, R, 62, -16, [0.12, 0.07, 0.04]),
        patch("CheekR", "#FF8FB1", O, R, 118, -16, [0.12, 0.07, 0.04]),
        patch("Lips", "#FF7F9C", O, R, 90, -10, [0.15, 0.14, 0.07]),
        patch("Mouth", "#8C2F45", O, R, 90, -10, [0.08, 0.09, 0.04], 0.02, lit=False),
    ]
    fin = prism([(-0.04, 0.13), (0.04, 0.13), (0.19, -0.03), (0.07, -0.06), (-0.07, -0.06), (-0.19, -0.03)], 0.06,
                "zy")
    foot = [ball("Root", C, (0, 0.11, 0), [0.1, 0.1, 0.12]), custom("Fin", F, fin),
            box("Rib", "#F5B800", (0, 0.02, 0), [0.065, 0.12, 0.02])]
    return skin("fish", model, foot, turn=[0, 28, 0], keep=0)


def cat():
    C, M, P, S = "#A9B9DD", "#FFFFFF", "#FFADCB", "#8497C6"
    R = [0.52, 0.47, 0.5]
    ear = ear_pyramid(0.28, 0.3, 0.11)
    inner = tri(0.15, 0.19, 0.02)
    model = [
        ball("Head", C, O, [1.04, 0.94, 1]),
        group("EarL", [custom("Outer", C, ear), custom("Inner", P, inner, (0, 0.03, -0.042), [9.5, 0, 0])],
              (-0.27, 0.31, 0.02), [0, 0, 22]),
        group("EarR", [custom("Outer", C, ear), custom("Inner", P, inner, (0, 0.03, -0.042), [9.5, 0, 0])],
              (0.27, 0.31, 0.02), [0, 0, -22]),
        *[patch("Stripe%d" % i, S, O, R, y, p, [0.045, 0.13, 0.03], 0, t)
          for i, (y, p, t) in enumerate(((0, 38, 0), (-12, 35, 14), (12, 35, -14)), 1)],
        *eyes(O, R, 19, 9, 0.24, 0.28, iris="#7BD35F", slit=True, pupil_frac=0.78),
        patch("MuzzleL", M, O, R, -7, -15, [0.17, 0.13, 0.1]),
        patch("MuzzleR", M, O, R, 7, -15, [0.17, 0.13, 0.1]),
        on("Nose", O, R, 0, -8, 0.035, [custom("Tip", "#FF7FB0", prism([(-0.04, 0.02), (0.04, 0.02), (0, -0.025)],
                                                                       0.03))]),
        mouth("Smile", O, R, 0, -23, 0.07, 0.04, tongue=None),
        *[patch("Whisker%d" % i, "#5A5A6E", O, R, s * 31, p, [0.17, 0.012, 0.012], 0.0, s * t, lit=False)
          for i, (s, p, t) in enumerate(((-1, -12, -8), (-1, -19, 6), (1, -12, 8), (1, -19, -6)), 1)],
        *cheeks(O, R, 37, -4, "#FF9CC0"),
        group("Tail", curve("Tail", C, [(0, 0), (-0.14, 0.04), (-0.22, 0.16), (-0.22, 0.3), (-0.15, 0.38)], 0.11)
              + [ball("Tip", S, (-0.15, 0.38, 0), 0.12)], (-0.46, -0.18, 0.1)),
    ]
    return skin("Cat", model, paw(M, "#FF9CC0", cuff=C))


def penguin():
    C, W, B = "#34425E", "#FFFFFF", "#FF9F1C"
    R = [0.5, 0.52, 0.5]
    model = [
        ball("Head", C, O, [1, 1.04, 1]),
        mask("FaceL", W, -15, 9, 0.31, 0.24),
        mask("FaceR", W, 15, 9, 0.31, 0.24),
        mask("Belly", W, 0, -38, 0.36, 0.18),
        *eyes(O, R, 16, 10, 0.21, 0.25, lift=0.05),
        on("Beak", O, R, 0, -6, 0.04, [
            custom("Upper", B, pyramid([(-0.08, 0, 0), (0, 0.045, 0), (0.08, 0, 0), (0, -0.035, 0)], (0, -0.01, -0.13))),
        ]),
        *[patch("Cheek" + n, "#FF8FB1", O, R, s * 32, -8, [0.12, 0.07, 0.04], 0.045) for n, s in (("L", -1), ("R", 1))],
        ball("FlipperL", C, (-0.48, -0.12, 0.02), [0.12, 0.42, 0.24], [0, 0, -22]),
        ball("FlipperR", C, (0.48, -0.12, 0.02), [0.12, 0.42, 0.24], [0, 0, 22]),
        capsule("Tuft", C, (0.02, 0.55, 0), 0.07, 0.17, rot=[0, 0, -30]),
    ]
    foot = [ball("Heel", B, (0, 0.06, -0.06), [0.16, 0.14, 0.16])]
    for i, yaw in enumerate((-22, 0, 22), 1):
        foot.append(group("Toe%d" % i, [capsule("Bone", B, (0, 0, 0.1), 0.1, 0.26, rot=[90, 0, 0], depth=0.07)],
                          (0, 0.03, -0.04), [0, yaw, 0]))
    return skin("Penguin", model, foot)


def muzzle_group(nm, color, centre, radii, pitch, size, lift, parts_fn):
    """A snout pushed out of the head, with its own features placed on its surface."""
    mr = [s / 2 for s in size]
    return on(nm, centre, radii, 0, pitch, lift, [ball("Snout", color, O, size)] + parts_fn(mr))


def bear():
    C, M, N = "#B5774A", "#F3D3A8", "#3A2A2A"
    R = [0.52, 0.48, 0.5]

    def ear(nm, x, t):
        return group(nm, [ball("Outer", C, O, [0.3, 0.3, 0.17]), ball("Inner", M, (0, -0.01, -0.06), [0.16, 0.16, 0.06])],
                     (x, 0.37, 0.06), [0, 0, t])

    def snout(mr):
        return [
            ball("Nose", N, surf(O, mr, 0, 38, -0.01)[0], [0.15, 0.09, 0.08], surf(O, mr, 0, 38)[1]),
            mouth("Smile", O, mr, 0, -28, 0.1, 0.05),
        ]

    model = [
        ball("Head", C, O, [1.04, 0.96, 1]),
        ear("EarL", -0.31, 18), ear("EarR", 0.31, -18),
        muzzle_group("Muzzle", M, O, R, -16, [0.4, 0.28, 0.26], -0.04, snout),
        *eyes(O, R, 21, 13, 0.21, 0.26),
        *cheeks(O, R, 38, -6),
    ]
    return skin("Bear", model, paw(C, "#F3D3A8", toes=C))


def panda():
    W, K = "#FFFFFF", "#2E2E38"
    R = [0.52, 0.48, 0.5]

    def snout(mr):
        return [
            ball("Nose", K, surf(O, mr, 0, 36, -0.01)[0], [0.14, 0.08, 0.07], surf(O, mr, 0, 36)[1]),
            mouth("Smile", O, mr, 0, -30, 0.09, 0.045),
        ]

    model = [
        ball("Head", W, O, [1.04, 0.96, 1]),
        ball("EarL", K, (-0.32, 0.36, 0.06), [0.3, 0.3, 0.18]),
        ball("EarR", K, (0.32, 0.36, 0.06), [0.3, 0.3, 0.18]),
        patch("PatchL", K, O, R, -19, 7, [0.27, 0.34, 0.08], 0.0, -30),
        patch("PatchR", K, O, R, 19, 7, [0.27, 0.34, 0.08], 0.0, 30),
        *eyes(O, R, 19, 9, 0.16, 0.19, lift=0.035, look=(0.14, 0.0)),
        muzzle_group("Muzzle", W, O, R, -18, [0.34, 0.24, 0.24], -0.04, snout),
        *cheeks(O, R, 38, -9),
    ]
    return skin("Panda", model, paw(K, "#6A5A6E", toes=K))


def fox():
    C, W, K = "#FF7A3D", "#FFFFFF", "#3A2A2A"
    R = [0.52, 0.47, 0.5]
    ear = ear_pyramid(0.3, 0.36, 0.12)
    tip = pyramid([(-0.075, 0.26, -0.02), (0.075, 0.26, -0.02), (0.05, 0.26, 0.05), (-0.05, 0.26, 0.05)],
                  (0, 0.365, 0.0))
    inner = tri(0.15, 0.22, 0.02)

    def ear_group(nm, x, t):
        return group(nm, [custom("Outer", C, ear), custom("Tip", K, tip),
                          custom("Inner", W, inner, (0, 0.03, -0.046), [9.5, 0, 0])], (x, 0.3, 0.02), [0, 0, t])

    def snout(mr):
        return [ball("Nose", K, surf(O, mr, 0, 20, -0.01)[0], [0.11, 0.075, 0.07], surf(O, mr, 0, 20)[1]),
                mouth("Smile", O, mr, 0, -40, 0.08, 0.04)]

    model = [
        ball("Head", C, O, [1.04, 0.94, 1]),
        ear_group("EarL", -0.25, 20), ear_group("EarR", 0.25, -20),
        patch("CheekWL", W, O, R, -21, -19, [0.3, 0.24, 0.07], 0.0, 18, lit=False),
        patch("CheekWR", W, O, R, 21, -19, [0.3, 0.24, 0.07], 0.0, -18, lit=False),
        muzzle_group("Muzzle", W, O, R, -12, [0.22, 0.17, 0.28], -0.05, snout),
        *eyes(O, R, 20, 12, 0.22, 0.26),
        *cheeks(O, R, 37, -7),
        group("Tail", [
            ball("Brush", C, O, [0.34, 0.62, 0.34]),
            ball("TipW", W, (0, 0.27, 0), 0.24),
        ], (-0.6, 0.05, 0.12), [0, 0, 35]),
    ]
    return skin("Fox", model, paw(K, None, toes="#5A4040"))


def monkey():
    C, F, K = "#A5673F", "#FFD3A8", "#4A2E22"
    R = [0.5, 0.48, 0.5]

    def side_ear(nm, s):
        d = norm([s * 0.9, 0.05, -0.45])
        return group(nm, [ball("Outer", C, O, [0.32, 0.32, 0.12]), ball("Inner", F, (0, 0, -0.04), [0.2, 0.2, 0.06])],
                     (s * 0.5, 0.02, 0.02), rot_to_face(d))

    def snout(mr):
        return [
            ball("NostrilL", K, surf(O, mr, -12, 25, 0.0)[0], [0.03, 0.03, 0.02], lit=False),
            ball("NostrilR", K, surf(O, mr, 12, 25, 0.0)[0], [0.03, 0.03, 0.02], lit=False),
            mouth("Smile", O, mr, 0, -14, 0.2, 0.08),
        ]

    model = [
        ball("Head", C, O, [1, 0.96, 1]),
        mask("FaceL", F, -15, 11, 0.24, 0.3),
        mask("FaceR", F, 15, 11, 0.24, 0.3),
        muzzle_group("Muzzle", F, O, R, -19, [0.46, 0.3, 0.26], -0.05, snout),
        *eyes(O, R, 15, 11, 0.2, 0.25, lift=0.04),
        *[patch("Cheek" + n, "#FF8FB1", O, R, s * 30, -12, [0.1, 0.06, 0.04], 0.04) for n, s in (("L", -1), ("R", 1))],
        side_ear("EarL", -1), side_ear("EarR", 1),
        group("Tuft", [
            capsule("Hair1", C, (0, 0.08, 0), 0.07, 0.18, rot=[0, 0, -15]),
            capsule("Hair2", C, (-0.06, 0.05, 0), 0.06, 0.14, rot=[0, 0, 30]),
        ], (0, 0.43, 0)),
        group("Tail", curve("Curl", C, [(0, 0), (-0.14, -0.03), (-0.25, 0.05), (-0.27, 0.18), (-0.19, 0.27),
                                        (-0.1, 0.23), (-0.1, 0.14), (-0.17, 0.12)], 0.075, 0.7), (-0.47, -0.2, 0.1)),
    ]
    foot = [ball("Sole", F, (0, 0.05, 0.02), [0.24, 0.13, 0.32]),
            ball("Thumb", F, (0.12, 0.05, 0.06), [0.09, 0.08, 0.12]),
            *[ball("Toe%d" % i, F, (x, 0.06, 0.16), [0.07, 0.08, 0.08]) for i, x in enumerate((-0.07, 0, 0.07), 1)],
            cylinder("Cuff", C, (0, 0.13, -0.02), 0.2, 0.08)]
    return skin("Monkey", model, foot)


def cow():
    W, K, M, N, H = "#FFFFFF", "#2E2E38", "#FFB7C9", "#C2457A", "#FFF0C2"
    R = [0.52, 0.48, 0.5]

    def snout(mr):
        return [ball("NostrilL", N, surf(O, mr, -22, 8, 0.0)[0], [0.06, 0.08, 0.03], surf(O, mr, -22, 8)[1], lit=False),
                ball("NostrilR", N, surf(O, mr, 22, 8, 0.0)[0], [0.06, 0.08, 0.03], surf(O, mr, 22, 8)[1], lit=False),
                mouth("Smile", O, mr, 0, -38, 0.12, 0.05)]

    def ear(nm, s):
        return group(nm, [ball("Outer", W, O, [0.28, 0.12, 0.15]), ball("Inner", M, (0, 0, -0.045), [0.18, 0.07, 0.06])],
                     (s * 0.5, 0.16, 0.06), [0, 0, s * -20])

    model = [
        ball("Head", W, O, [1.04, 0.96, 1]),
        *[patch("Spot%d" % i, K, O, R, y, p, s, 0, t) for i, (y, p, s, t) in enumerate((
            (26, 14, [0.32, 0.34, 0.08], 10), (-60, 32, [0.3, 0.24, 0.08], 20), (75, -25, [0.26, 0.3, 0.08], 0),
            (130, 30, [0.34, 0.28, 0.08], 0), (-125, -5, [0.32, 0.3, 0.08], 0), (200, -30, [0.3, 0.3, 0.08], 0)), 1)],
        capsule("HornL", H, (-0.2, 0.47, 0.05), 0.09, 0.22, rot=[0, 0, 28]),
        capsule("HornR", H, (0.2, 0.47, 0.05), 0.09, 0.22, rot=[0, 0, -28]),
        ear("EarL", -1), ear("EarR", 1),
        *eyes(O, R, 19, 14, 0.21, 0.26, lift=0.02),
        muzzle_group("Muzzle", M, O, R, -22, [0.52, 0.3, 0.26], -0.03, snout),
        *cheeks(O, R, 40, -8),
        on("Bell", O, R, 0, -64, 0.02, [ball("Bell", "#FFC629", O, 0.15), ball("Clapper", "#E8A317", (0, -0.05, -0.03),
                                                                             0.05)]),
    ]
    foot = [cylinder("Hoof", "#4A4A58", (0, 0.04, 0), 0.24, 0.1, depth=0.3),
            ball("Fur", W, (0, 0.11, -0.01), [0.26, 0.1, 0.3]),
            box("Split", "#2E2E38", (0, 0.04, 0.14), [0.025, 0.1, 0.04])]
    return skin("Cow", model, foot)


def tiger():
    C, K, W = "#FFA62B", "#2E2E38", "#FFFFFF"
    R = [0.52, 0.48, 0.5]

    def ear(nm, x, t):
        return group(nm, [ball("Outer", C, O, [0.26, 0.26, 0.15]), ball("Inner", W, (0, -0.01, -0.05), [0.14, 0.14, 0.06])],
                     (x, 0.37, 0.06), [0, 0, t])

    stripes = [((0, 37), [0.05, 0.16, 0.03], 0), ((-11, 33), [0.04, 0.12, 0.03], 16), ((11, 33), [0.04, 0.12, 0.03], -16)]
    for s in (-1, 1):
        for p, ln in ((18, 0.17), (2, 0.2), (-14, 0.15)):
            stripes.append(((s * 66, p), [ln, 0.04, 0.03], s * (p * 0.5)))
    model = [
        ball("Head", C, O, [1.04, 0.96, 1]),
        ear("EarL", -0.31, 18), ear("EarR", 0.31, -18),
        *[patch("Stripe%d" % i, K, O, R, yp[0], yp[1], sz, 0, t) for i, (yp, sz, t) in enumerate(stripes, 1)],
        *eyes(O, R, 20, 10, 0.23, 0.27, iris="#FFC83D", pupil_frac=0.72),
        patch("MuzzleL", W, O, R, -8, -15, [0.2, 0.15, 0.11]),
        patch("MuzzleR", W, O, R, 8, -15, [0.2, 0.15, 0.11]),
        on("Nose", O, R, 0, -8, 0.04, [custom("Tip", "#FF7FB0", prism([(-0.05, 0.025), (0.05, 0.025), (0, -0.03)],
                                                                      0.035))]),
        mouth("Smile", O, R, 0, -25, 0.08, 0.045),
        *cheeks(O, R, 38, -6),
        group("Tail", [
            capsule("Tail", C, O, 0.11, 0.5),
            cylinder("Band1", K, (0, 0.05, 0), 0.115, 0.04),
            cylinder("Band2", K, (0, 0.15, 0), 0.115, 0.04),
            ball("Tip", K, (0, 0.24, 0), 0.1),
        ], (-0.58, -0.05, 0.1), [0, 0, 40]),
    ]
    foot = paw(C, None, toes=W) + [box("Band1", K, (0, 0.13, -0.02), [0.2, 0.02, 0.035]),
                                   box("Band2", K, (0, 0.115, 0.07), [0.18, 0.02, 0.035])]
    return skin("Tiger", model, foot)


def wg():
    """王哥: a little robot with a screen face and a gold 王 badge."""
    C, D, S, L, G = "#6CB4FF", "#4A8BE8", "#1F2A48", "#5CF2FF", "#FFC629"
    Z = -0.41
    model = [
        box("Head", C, O, [0.9, 0.76, 0.8]),
        box("Brow", D, (0, 0.34, -0.005), [0.92, 0.08, 0.82]),
        box("Chin", D, (0, -0.36, -0.005), [0.92, 0.06, 0.82]),
        box("Screen", S, (0, 0.06, Z), [0.74, 0.44, 0.03], lit=False),
        eye("EyeL", (-0.17, 0.08, Z - 0.02), O, 0.19, 0.23, sclera=None, pupil=L, pupil_frac=1, look=(0, 0)),
        eye("EyeR", (0.17, 0.08, Z - 0.02), O, 0.19, 0.23, sclera=None, pupil=L, pupil_frac=1, look=(0, 0)),
        custom("Smile", L, prism(half_disc(0.12, 0.05), 0.02), (0, -0.07, Z - 0.02), lit=False),
        ball("BlushL", "#FF7FB0", (-0.29, -0.06, Z - 0.02), [0.1, 0.05, 0.02], lit=False),
        ball("BlushR", "#FF7FB0", (0.29, -0.06, Z - 0.02), [0.1, 0.05, 0.02], lit=False),
        group("Badge", [
            box("Top", G, (0, 0.045, 0), [0.13, 0.022, 0.02]),
            box("Mid", G, (0, 0.0, 0), [0.1, 0.022, 0.02]),
            box("Bottom", G, (0, -0.045, 0), [0.15, 0.022, 0.02]),
            box("Stem", G, (0, 0, 0), [0.022, 0.11, 0.02]),
        ], (0, -0.25, Z - 0.005)),
        cylinder("Antenna", "#7D8CA8", (0, 0.47, 0), 0.04, 0.18),
        ball("Light", "#FF4D6D", (0, 0.58, 0), 0.12),
        cylinder("BoltL", "#FFB23F", (-0.47, 0.02, 0), 0.22, 0.06, rot=[0, 0, 90]),
        cylinder("BoltR", "#FFB23F", (0.47, 0.02, 0), 0.22, 0.06, rot=[0, 0, 90]),
        cylinder("NutL", D, (-0.51, 0.02, 0), 0.1, 0.04, rot=[0, 0, 90]),
        cylinder("NutR", D, (0.51, 0.02, 0), 0.1, 0.04, rot=[0, 0, 90]),
    ]
    foot = [box("Boot", C, (0, 0.07, 0.01), [0.22, 0.12, 0.32]),
            box("Sole", "#44506B", (0, 0.0, 0.01), [0.24, 0.04, 0.34]),
            box("Stripe", "#FFB23F", (0, 0.07, 0.1), [0.23, 0.125, 0.04]),
            cylinder("Ankle", D, (0, 0.14, -0.04), 0.14, 0.06)]
    return skin("WG", model, foot, keep=0)


def zsj():
    """A snowman in a blue beanie and red scarf."""
    W, K, Rd, Bl = "#FFFFFF", "#2A2433", "#FF4D5E", "#4D8DFF"
    LC, HC = (0, -0.22, 0), (0, 0.34, 0)
    smile = []
    for i, yaw in enumerate((-14, -7, 0, 7, 14), 1):
        p, ro = surf(HC, 0.32, yaw, -16 - (14 - abs(yaw)) * 0.45, 0.0)
        smile.append(ball("Coal%d" % i, K, p, 0.04, lit=False))
    model = [
        ball("Bottom", W, LC, 0.86),
        ball("Top", W, HC, 0.64),
        *eyes(HC, 0.32, 21, 12, 0.13, 0.16, sclera=None, pupil_frac=1, look=(0, 0)),
        on("Carrot", HC, 0.32, 2, -3, 0.0, [custom("Nose", "#FF8A1E", pyramid(
            [(-0.04, 0, 0.02), (0, 0.04, 0.02), (0.04, 0, 0.02), (0, -0.04, 0.02)], (0.02, -0.01, -0.2)))]),
        *smile,
        *[patch("Cheek" + n, "#FF9CC0", HC, 0.32, s * 38, -10, [0.09, 0.055, 0.03]) for n, s in (("L", -1), ("R", 1))],
        cylinder("Scarf", Rd, (0, 0.06, 0), 0.7, 0.12, rot=[0, 0, -4]),
        group("ScarfEnd", [box("End", Rd, O, [0.11, 0.26, 0.05]), box("StripeW", W, (0, -0.08, -0.001), [0.112, 0.035, 0.052])],
              (0.14, -0.08, -0.33), [-18, 0, 8]),
        ball("Beanie", Bl, (0, 0.5, 0), [0.62, 0.44, 0.62]),
        cylinder("Brim", W, (0, 0.47, 0), 0.6, 0.08),
        ball("Pompom", W, (0, 0.74, 0), 0.16),
        *[ball("Button%d" % i, K, surf(LC, 0.43, 0, p, 0.0)[0], 0.07, lit=False) for i, p in enumerate((14, -12), 1)],
        group("ArmL", [capsule("Twig", "#8B5A3C", O, 0.04, 0.36), capsule("Fork", "#8B5A3C", (0.03, 0.1, 0), 0.03, 0.12,
                                                                              rot=[0, 0, -40])],
              (-0.5, -0.05, 0), [0, 0, 55]),
        group("ArmR", [capsule("Twig", "#8B5A3C", O, 0.04, 0.36), capsule("Fork", "#8B5A3C", (-0.03, 0.1, 0), 0.03, 0.12,
                                                                              rot=[0, 0, 40])],
              (0.5, -0.05, 0), [0, 0, -55]),
    ]
    foot = [ball("Boot", Rd, (0, 0.06, 0.01), [0.24, 0.16, 0.34]),
            ball("Sole", "#C8324A", (0, 0.0, 0.01), [0.25, 0.05, 0.35]),
            cylinder("Trim", W, (0, 0.13, -0.03), 0.19, 0.06)]
    return skin("ZSJ", model, foot, size=0.9, keep=2)


def zxc():
    """A little ninja in an indigo hood with a red headband."""
    C, F, Rd, M = "#4B3F9E", "#FFD9B8", "#FF3B5C", "#C9D3E0"
    R = [0.5, 0.49, 0.5]
    BC, BR = (0, 0.05, -0.11), [0.46, 0.24, 0.44]
    model = [
        ball("Hood", C, O, [1, 0.98, 1]),
        ball("Face", F, BC, [BR[0] * 2, BR[1] * 2, BR[2] * 2]),
        *eyes(BC, BR, 15, 2, 0.19, 0.21, lift=0.0, look=(0.14, 0.0)),
        cylinder("Headband", Rd, (0, 0.27, 0.01), 0.88, 0.1, rot=[0, 0, -6]),
        on("Plate", O, R, 0, 32, 0.03, [box("Plate", M, O, [0.2, 0.09, 0.03]),
                                        box("Mark1", "#6B7A94", (0, 0, -0.018), [0.05, 0.05, 0.01], [0, 0, 45]),
                                        box("Mark2", "#6B7A94", (0, 0, -0.018), [0.07, 0.015, 0.01])]),
        ball("Knot", Rd, (-0.38, 0.3, 0.22), 0.13),
        box("Tail1", Rd, (-0.55, 0.27, 0.24), [0.3, 0.07, 0.02], [0, 10, -22]),
        box("Tail2", Rd, (-0.52, 0.17, 0.27), [0.26, 0.07, 0.02], [0, 10, -42]),
        *[patch("Cheek" + n, "#FF9CC0", BC, BR, s * 34, -35, [0.08, 0.045, 0.03]) for n, s in (("L", -1), ("R", 1))],
    ]
    foot = [ball("Tabi", "#2A2433", (0, 0.06, -0.01), [0.22, 0.15, 0.3]),
            ball("BigToe", "#2A2433", (0.075, 0.055, 0.14), [0.085, 0.11, 0.12]),
            ball("Toes", "#2A2433", (-0.035, 0.055, 0.13), [0.13, 0.11, 0.12]),
            cylinder("Wrap", C, (0, 0.13, -0.03), 0.18, 0.06),
            cylinder("Wrap2", "#F2F2F7", (0, 0.165, -0.03), 0.16, 0.02)]
    return skin("ZXC", model, foot)


def gjc():
    """A little astronaut: a white helmet with a round window and blue ear pieces."""
    Wt, Ri, F, Bl = "#F5F7FF", "#9AA8BE", "#FFD9B8", "#4D8DFF"
    fc = mul(direction(0, 4), 0.21)
    model = [
        ball("Helmet", Wt, O, 1),
        mask("Rim", Ri, 0, 4, 0.45, 0.12),
        mask("Face", F, 0, 4, 0.41, 0.21),
        *eyes(fc, 0.41, 17, 6, 0.21, 0.25),
        *cheeks(fc, 0.41, 33, -10),
        mouth("Smile", fc, 0.41, 0, -20, 0.11, 0.06),
        patch("Fringe", "#6B4A3A", fc, 0.41, 6, 34, [0.3, 0.1, 0.06], 0.0, -8),
        capsule("Glint", "#FFFFFF", surf(fc, 0.45, -24, 26, 0.0)[0], 0.04, 0.16, rot=[0, 0, -35], lit=False),
        cylinder("EarL", Bl, (-0.5, 0.02, 0.02), 0.26, 0.1, rot=[0, 0, 90]),
        cylinder("EarR", Bl, (0.5, 0.02, 0.02), 0.26, 0.1, rot=[0, 0, 90]),
        cylinder("Aerial", Ri, (-0.53, 0.25, 0.02), 0.03, 0.3),
        ball("AerialTip", "#FF5C5C", (-0.53, 0.41, 0.02), 0.08),
        patch("Flag", "#FF5C5C", O, 0.5, 52, -30, [0.1, 0.07, 0.03]),
        patch("FlagStar", "#FFFFFF", O, 0.5, 52, -30, [0.035, 0.035, 0.02], 0.012, lit=False),
    ]
    foot = [ball("Boot", Wt, (0, 0.08, 0.01), [0.26, 0.2, 0.34]),
            ball("Sole", "#7D8CA8", (0, 0.0, 0.01), [0.28, 0.06, 0.36]),
            cylinder("Strap", Bl, (0, 0.12, -0.01), 0.24, 0.04, depth=0.3)]
    return skin("GJC", model, foot)


SKINS = [pig, rabbit, chick, duck, frog, fish, cat, penguin, bear, panda, fox, monkey, cow, tiger, wg, zsj, zxc, gjc]


def crown():
    G, A = "#FFC629", "#E8A317"
    parts = [
        cylinder("Band", G, (0, 0.1, 0), 0.5, 0.14),
        cylinder("Rim", A, (0, 0.03, 0), 0.54, 0.06),
        cylinder("TopRim", A, (0, 0.17, 0), 0.52, 0.025),
    ]
    for i in range(5):
        yaw = i * 72
        d = direction(yaw, 0)
        p = add(mul(d, 0.235), [0, 0.16, 0])
        ro = rot_to_face(d)
        parts.append(custom("Point%d" % (i + 1), G, tri(0.17, 0.2, 0.04), p, [ro[0] + 8, ro[1], 0]))
        tip = add(mul(direction(yaw, 0), 0.235 - 0.2 * math.sin(math.radians(8))), [0, 0.16 + 0.2 * math.cos(math.radians(8)), 0])
        parts.append(ball("Ball%d" % (i + 1), A, tip, 0.065))
        gem = add(mul(direction(yaw + 36, 0), 0.255), [0, 0.1, 0])
        parts.append(ball("Gem%d" % (i + 1), "#FF4D6D" if i % 2 == 0 else "#4DA6FF", gem, [0.065, 0.065, 0.03],
                          rot_to_face(direction(yaw + 36, 0))))
    return group("Crown", parts)


def gallery():
    scene = [
        node("Main Camera", (0, 0.05, -17.6), None, None,
             [{"type": "Camera", "fieldOfView": 34, "backgroundColor": "#BFE6FF"}]),
        node("Sun", None, (50, 30, 0), None, [{"type": "Light"}, {"type": "Environment", "fog": False}]),
    ]
    scene[0]["tag"] = "MainCamera"
    scene[0] = {"name": "Main Camera", "tag": "MainCamera", **{k: v for k, v in scene[0].items() if k != "name"}}
    for i, fn in enumerate(SKINS):
        s = fn()
        size = None
        for c in s.get("components", []):
            if c["type"] == "MeshOffset":
                size = c["Size"]
        if size is None:
            lo, hi = bounds(s, skip_first=1)
            size = 1.1 / (hi[2] - lo[2])
        col, row = i % 3, i // 3
        scene.append({"template": s["name"],
                      "transform": {"position": [r((col - 1) * 1.65), r(3.98 - row * 1.62), 0], "scale": r(size)}})
    return scene


def main(out):
    os.makedirs(os.path.join(out, "prefabs", "skins"), exist_ok=True)
    for fn in SKINS:
        s = fn()
        with open(os.path.join(out, "prefabs", "skins", s["name"] + ".json"), "w") as f:
            f.write(dumps(s) + "\n")
        lo, hi = bounds(s, skip_first=1)
        flo, fhi = bounds(s["children"][1])
        print("%-8s size %.2f x %.2f x %.2f  centre %5.2f %5.2f %5.2f   foot %.2f x %.2f x %.2f" % (
            s["name"], hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], (hi[0] + lo[0]) / 2, (hi[1] + lo[1]) / 2,
            (hi[2] + lo[2]) / 2, fhi[0] - flo[0], fhi[1] - flo[1], fhi[2] - flo[2]))
    with open(os.path.join(out, "prefabs", "Crown.json"), "w") as f:
        f.write(dumps(crown()) + "\n")
    with open(os.path.join(out, "scenes", "SkinGallery.json"), "w") as f:
        f.write(dumps(gallery()) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))


def closeup(ids, cols=3, pitch=0.0, out=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "scenes", "SkinGallery.json")):
    fns = {fn().get("name"): fn for fn in SKINS}
    rows = (len(ids) + cols - 1) // cols
    sp = 1.5
    h = rows * sp
    dist = max(h / (2 * math.tan(math.radians(17))), cols * sp / (2 * math.tan(math.radians(17)) * 0.5625)) * 1.02
    cy = math.sin(math.radians(pitch)) * dist
    cz = -math.cos(math.radians(pitch)) * dist
    scene = [{"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, r(cy), r(cz)], "rotation": [pitch, 0, 0]},
              "components": [{"type": "Camera", "fieldOfView": 34, "backgroundColor": "#BFE6FF"}]},
             {"name": "Sun", "transform": {"rotation": [50, 30, 0]}, "components": [{"type": "Light"}, {"type": "Environment", "fog": False}]}]
    for i, name in enumerate(ids):
        if name == "Crown":
            scene.append({"template": "Crown", "transform": {"position": [r((i % cols - (cols - 1) / 2) * sp), r(((rows - 1) / 2 - i // cols) * sp - 0.3), 0], "scale": 2}})
            continue
        s = fns[name]()
        size = None
        for c in s.get("components", []):
            if c["type"] == "MeshOffset":
                size = c["Size"]
        if size is None:
            lo, hi = bounds(s, skip_first=1)
            size = 1.1 / (hi[2] - lo[2])
        scene.append({"template": name, "transform": {"position": [r((i % cols - (cols - 1) / 2) * sp), r(((rows - 1) / 2 - i // cols) * sp), 0], "scale": r(size)}})
    with open(out, "w") as f:
        f.write(dumps(scene) + "\n")
