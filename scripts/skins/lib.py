"""Helpers to build object trees out of primitives, measure them, and write them as JSON."""
import json
import math

# ---------------------------------------------------------------- small vector maths


def rx(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def ry(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def rz(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def mm(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mv(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def euler(e):
    return mm(ry(e[1]), mm(rx(e[0]), rz(e[2])))


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def mul(a, s):
    return [x * s for x in a]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def norm(a):
    l = math.sqrt(dot(a, a))
    return [x / l for x in a]


def rot_to_face(n):
    """Euler angles turning local -Z onto the unit direction n."""
    n = norm(n)
    pitch = math.degrees(math.asin(max(-1, min(1, n[1]))))
    yaw = math.degrees(math.atan2(n[0], -n[2]))
    return [pitch, -yaw, 0]


def direction(yaw, pitch):
    """A unit direction: yaw turns from -Z towards +X, pitch lifts towards +Y (degrees)."""
    a, p = math.radians(yaw), math.radians(pitch)
    return [math.sin(a) * math.cos(p), math.sin(p), -math.cos(a) * math.cos(p)]


def surf(centre, radii, yaw, pitch, lift=0.0):
    """Position and rotation of a feature on an ellipsoid (centre, radii) facing outwards."""
    if isinstance(radii, (int, float)):
        radii = [radii] * 3
    d = direction(yaw, pitch)
    t = 1 / math.sqrt(sum((d[i] / radii[i]) ** 2 for i in range(3)))
    p = add(centre, mul(d, t))
    n = norm([d[i] * t / radii[i] ** 2 for i in range(3)])
    return add(p, mul(n, lift)), rot_to_face(n)


# ---------------------------------------------------------------- nodes


def r(v):
    v = round(v, 3)
    if v == int(v):
        return int(v)
    return v


def node(name, pos=None, rot=None, scale=None, comps=None, children=None, active=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    t = {}
    if pos is not None and any(abs(x) > 5e-4 for x in pos):
        t["position"] = [r(x) for x in pos]
    if rot is not None and any(abs(x) > 5e-3 for x in rot):
        t["rotation"] = [r(x) for x in rot]
    if scale is not None:
        if isinstance(scale, (int, float)):
            if abs(scale - 1) > 1e-6:
                t["scale"] = r(scale)
        elif any(abs(x - 1) > 1e-6 for x in scale):
            t["scale"] = [r(x) for x in scale]
    if t:
        n["transform"] = t
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def renderer(mesh, color, lit=True, **extra):
    c = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    if not lit:
        c["lit"] = False
    c.update(extra)
    return c


def prim(name, mesh, color, pos=(0, 0, 0), scale=1, rot=(0, 0, 0), lit=True, children=None):
    return node(name, pos, rot, scale, [renderer(mesh, color, lit)], children)


def ball(name, color, pos=(0, 0, 0), size=1, rot=(0, 0, 0), lit=True, children=None):
    """A sphere or ellipsoid: size is its diameter(s)."""
    return prim(name, "Sphere", color, pos, size, rot, lit, children)


def capsule(name, color, pos, diameter, length, rot=(0, 0, 0), lit=True, depth=None):
    """A capsule along local Y, `length` end to end."""
    return prim(name, "Capsule", color, pos, [diameter, length / 2, depth or diameter], rot, lit)


def cylinder(name, color, pos, diameter, height, rot=(0, 0, 0), lit=True, depth=None):
    return prim(name, "Cylinder", color, pos, [diameter, height / 2, depth or diameter], rot, lit)


def box(name, color, pos, size, rot=(0, 0, 0), lit=True):
    return prim(name, "Box", color, pos, size, rot, lit)


def group(name, children, pos=(0, 0, 0), rot=(0, 0, 0), scale=1, active=None):
    return node(name, pos, rot, scale, None, children, active)


# ---------------------------------------------------------------- custom convex meshes


def convex(vertices, faces):
    """A convex solid: faces are vertex index polygons; each is wound to face outwards."""
    c = mul([sum(v[i] for v in vertices) for i in range(3)], 1 / len(vertices))
    tris = []
    for f in faces:
        for k in range(1, len(f) - 1):
            a, b, d = f[0], f[k], f[k + 1]
            n = cross(sub(vertices[b], vertices[a]), sub(vertices[d], vertices[a]))
            fc = mul(add(add(vertices[a], vertices[b]), vertices[d]), 1 / 3)
            if dot(n, sub(fc, c)) < 0:
                b, d = d, b
            tris += [a, b, d]
    return [[r(x) for x in v] for v in vertices], tris


def custom(name, color, mesh, pos=(0, 0, 0), rot=(0, 0, 0), scale=1, lit=True):
    verts, tris = mesh
    return node(name, pos, rot, scale, [renderer("Custom", color, lit, vertices=verts, triangles=tris)])


def prism(poly, depth, plane="xy"):
    """A convex 2D polygon extruded symmetrically: in the XY plane along Z, or in XZ along Y."""
    n = len(poly)
    verts = []
    for s in (-0.5, 0.5):
        for (a, b) in poly:
            if plane == "xy":
                verts.append([a, b, s * depth])
            elif plane == "xz":
                verts.append([a, s * depth, b])
            else:  # "zy": the polygon's first coordinate is z, its second y; extruded along x
                verts.append([s * depth, b, a])
    faces = [list(range(n)), list(range(n, 2 * n))]
    for i in range(n):
        j = (i + 1) % n
        faces.append([i, j, n + j, n + i])
    return convex(verts, faces)


def pyramid(base, apex):
    """A pyramid over a convex base polygon (3D points) to an apex."""
    verts = [list(p) for p in base] + [list(apex)]
    n = len(base)
    faces = [list(range(n))] + [[i, (i + 1) % n, n] for i in range(n)]
    return convex(verts, faces)


def half_disc(w, h, segments=10):
    """A flat-topped half ellipse hanging down from y = 0: a smile."""
    pts = [(-w / 2, 0.0), (w / 2, 0.0)]
    for i in range(1, segments):
        t = math.pi * i / segments
        pts.append((w / 2 * math.cos(t), -h * math.sin(t)))
    # convex order: right top, then round the bottom to the left
    pts = [pts[1]] + pts[2:] + [pts[0]]
    return pts


def ellipse_poly(w, h, segments=12):
    return [(w / 2 * math.cos(2 * math.pi * i / segments), h / 2 * math.sin(2 * math.pi * i / segments))
            for i in range(segments)]


# ---------------------------------------------------------------- faces


INK = "#2A2433"
WHITE = "#FFFFFF"


def eye(name, pos, rot, w=0.24, h=0.29, look=(0.12, -0.06), pupil=INK, sclera=WHITE, pupil_frac=0.64,
        iris=None, slit=False):
    """A big cartoon eye facing its local -Z: white, pupil (maybe in an iris) and highlights."""
    pw, ph = w * pupil_frac, h * pupil_frac
    px, py = look[0] * w, look[1] * h
    parts = []
    if sclera:
        parts.append(ball("White", sclera, (0, 0, 0), [w, h, 0.1], lit=False))
    if iris:
        parts.append(ball("Iris", iris, (px, py, -0.03), [pw, ph, 0.07], lit=False))
        sw = pw * (0.3 if slit else 0.6)
        parts.append(ball("Pupil", pupil, (px, py, -0.045), [sw, ph * (0.85 if slit else 0.6), 0.06], lit=False))
    else:
        parts.append(ball("Pupil", pupil, (px, py, -0.035), [pw, ph, 0.07], lit=False))
    parts.append(ball("Shine", WHITE, (px + pw * 0.22, py + ph * 0.24, -0.072), [pw * 0.36, pw * 0.36, 0.03],
                      lit=False))
    parts.append(ball("Shine2", WHITE, (px - pw * 0.2, py - ph * 0.26, -0.072), [pw * 0.16, pw * 0.16, 0.02],
                      lit=False))
    return group(name, parts, pos, rot)


def eyes(centre, radii, yaw=17, pitch=8, w=0.24, h=0.29, lift=0.0, **kw):
    out = []
    for side, nm in ((-1, "EyeL"), (1, "EyeR")):
        p, ro = surf(centre, radii, side * yaw, pitch, lift)
        out.append(eye(nm, p, ro, w, h, **kw))
    return out


def on(name, centre, radii, yaw, pitch, lift, child_parts):
    p, ro = surf(centre, radii, yaw, pitch, lift)
    return group(name, child_parts, p, ro)


def patch(name, color, centre, radii, yaw, pitch, size, lift=0.0, tilt=0.0, lit=True):
    """A flat oval lying on the surface (cheeks, spots, pads)."""
    p, ro = surf(centre, radii, yaw, pitch, lift)
    ro = [ro[0], ro[1], tilt]
    return ball(name, color, p, size, ro, lit)


def cheeks(centre, radii, yaw=34, pitch=-10, color="#FF8FB1", size=(0.13, 0.08, 0.04)):
    return [patch("CheekL", color, centre, radii, -yaw, pitch, size),
            patch("CheekR", color, centre, radii, yaw, pitch, size)]


def mouth(name, centre, radii, yaw, pitch, w=0.13, h=0.08, color="#8C2F45", tongue="#FF7F9C"):
    parts = [custom("Mouth", color, prism(half_disc(w, h), 0.04), lit=False)]
    if tongue:
        parts.append(custom("Tongue", tongue, prism(half_disc(w * 0.55, h * 0.45), 0.04),
                            pos=(0, -h * 0.5, -0.006), lit=False))
    return on(name, centre, radii, yaw, pitch, 0.0, parts)


def mask(name, color, yaw, pitch, radius, offset, scale=(1, 1, 1), centre=(0, 0, 0), lit=True):
    """A sphere pushed out of the head along a direction: its cap shows as a smooth patch."""
    d = direction(yaw, pitch)
    p = add(centre, mul(d, offset))
    ro = rot_to_face(d)
    return ball(name, color, p, [2 * radius * scale[0], 2 * radius * scale[1], 2 * radius * scale[2]], ro, lit)


# ---------------------------------------------------------------- bounds


LOCAL_BOUNDS = {
    "Box": ([0, 0, 0], [0.5, 0.5, 0.5]),
    "Sphere": ([0, 0, 0], [0.5, 0.5, 0.5]),
    "Cylinder": ([0, 0, 0], [0.5, 1, 0.5]),
    "Capsule": ([0, 0, 0], [0.5, 1, 0.5]),
    "Quad": ([0, 0, 0], [0.5, 0.5, 0]),
}


def local_matrix(n):
    t = n.get("transform", {})
    pos = t.get("position", [0, 0, 0])
    rot = t.get("rotation", [0, 0, 0])
    s = t.get("scale", [1, 1, 1])
    if isinstance(s, (int, float)):
        s = [s] * 3
    rm = euler(rot)
    m = [[rm[i][j] * s[j] for j in range(3)] for i in range(3)]
    return m, pos


def bounds(n, m=None, t=None, skip_first=None, include_inactive=False):
    """min, max of every renderer under n, in n's frame (n's own transform ignored)."""
    if m is None:
        m, t = [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0]
    lo, hi = [1e9] * 3, [-1e9] * 3
    for c in n.get("components", []):
        if c.get("type") != "MeshRenderer":
            continue
        if c["mesh"] == "Custom":
            vs = c["vertices"]
            mn = [min(v[i] for v in vs) for i in range(3)]
            mx = [max(v[i] for v in vs) for i in range(3)]
            cen, ext = mul(add(mn, mx), 0.5), mul(sub(mx, mn), 0.5)
        else:
            cen, ext = LOCAL_BOUNDS[c["mesh"]]
        wc = add(mv(m, cen), t)
        we = [sum(abs(m[i][k]) * ext[k] for k in range(3)) for i in range(3)]
        lo = [min(lo[i], wc[i] - we[i]) for i in range(3)]
        hi = [max(hi[i], wc[i] + we[i]) for i in range(3)]
    for idx, ch in enumerate(n.get("children", [])):
        if skip_first is not None and idx == skip_first:
            continue
        if ch.get("active") is False and not include_inactive:
            continue
        lm, lt = local_matrix(ch)
        cm = mm(m, lm)
        ct = add(mv(m, lt), t)
        a, b = bounds(ch, cm, ct)
        lo = [min(lo[i], a[i]) for i in range(3)]
        hi = [max(hi[i], b[i]) for i in range(3)]
    return lo, hi


# ---------------------------------------------------------------- writing


def one(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def dumps(value, indent=0):
    """JSON for object trees: short leaves on one line, one line per component, children opened up."""
    pad = "  " * indent
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + "  " + dumps(c, indent + 1) for c in value) + "\n" + pad + "]"
    if "children" not in value and len(one(value)) + len(pad) <= 150:
        return one(value)
    lines = []
    for k, v in value.items():
        if k == "children":
            inner = ",\n".join(pad + "    " + dumps(c, indent + 2) for c in v)
            lines.append(pad + '  "children": [\n' + inner + "\n" + pad + "  ]")
        elif k == "components":
            inner = ",\n".join(pad + "    " + one(c) for c in v)
            lines.append(pad + '  "components": [\n' + inner + "\n" + pad + "  ]")
        else:
            lines.append(pad + "  " + json.dumps(k) + ": " + one(v))
    return "{\n" + ",\n".join(lines) + "\n" + pad + "}"


def curve(name, color, points, diameter, taper=1.0):
    """A bent tube in the XY plane: one capsule per pair of neighbouring points."""
    parts = []
    n = len(points) - 1
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[i + 1]
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        d = diameter * (1 - (1 - taper) * i / max(1, n - 1))
        parts.append(capsule("%s%d" % (name, i + 1), color, ((x0 + x1) / 2, (y0 + y1) / 2, 0), d, length + d,
                             rot=[0, 0, math.degrees(math.atan2(-dx, dy))]))
    return parts
