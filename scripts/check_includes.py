#!/usr/bin/env python3
"""Checks which way the #includes of engine/ and game/ point.

  engine: core is the floor; flow, physics, render and audio stand on it; ui and app on those.
          A file includes headers of its own level or below, and nothing of game/ or apps/.
  game:   a game folder includes only the game folders its row of GAME_EDGES names (game/core
          none); no game file includes SDL, OpenGL or Bullet, not even through the engine's own
          wrappers of them (engine/render/gl_*, engine/physics/bullet_*), which exist for the
          engine alone.

Known violations that are still to be removed sit in scripts/include_exceptions.txt, one
`file -> header` a line. The check fails on any other violation, and on an exception that no
longer occurs, so that the list only ever shrinks.

    scripts/check_includes.py [--root DIR] [--exceptions FILE]
"""
import argparse
import os
import re
import sys

ENGINE_LEVELS = {"core": 0, "flow": 1, "physics": 1, "render": 1, "audio": 1, "ui": 2, "app": 2}

# Which other game folders each game folder may include. The game stands in layers: core is the
# floor; services, presentation and runner stand on it; the track's elements act on the runners;
# the screens show the runners, the track and the presentation; flow (the commands) drives all
# of those; diagnostics looks at anything below boot, and boot, the start-up, puts it all
# together. Folders on one layer do not include each other (the track builder knows its
# elements only by the names in its templates). A lower folder that must reach a higher one
# announces on the event bus instead, which the higher one listens to.
GAME_EDGES = {
    "core": set(),
    "services": {"core"},
    "presentation": {"core"},
    "runner": {"core", "presentation"},
    "elements": {"core", "presentation", "runner"},
    "track": {"core"},
    "screens": {"core", "services", "presentation", "runner", "elements", "track"},
    "flow": {"core", "services", "presentation", "runner", "elements", "track", "screens"},
    "diagnostics": {"core", "services", "presentation", "runner", "elements", "track", "screens", "flow"},
    "boot": {"core", "services", "presentation", "runner", "elements", "track", "screens", "flow",
             "diagnostics"},
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

# Headers of the platform libraries the game must reach only through the engine.
FORBIDDEN_IN_GAME = [
    ("SDL", re.compile(r"^(SDL2?/|SDL[_.]|SDL$)")),
    ("OpenGL", re.compile(r"^(GL/|GLES\d*/|EGL/|KHR/|glad/|glad\.h$|engine/render/gl_)")),
    ("Bullet", re.compile(r"^(bt[A-Z]\w*\.h$|Bullet\w*/|Bullet\w*\.h$|LinearMath/|engine/physics/bullet_)")),
]


def include_lines(text):
    """The lines that may hold an #include: not inside a block comment that opens a line, which is
    how code is commented out. (A `// #include` never matches, since # must start the line.)"""
    in_comment = False
    for line in text.splitlines():
        if in_comment:
            if "*/" in line:
                in_comment = False
                line = line.split("*/", 1)[1]
            else:
                continue
        if line.lstrip().startswith("/*"):
            rest = line.lstrip()[2:]
            if "*/" not in rest:
                in_comment = True
                continue
            line = rest.split("*/", 1)[1]
        yield line


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    for line in include_lines(text):
        m = INCLUDE.match(line)
        if not m:
            continue
        header = m.group(2).strip()
        if m.group(1) == '"':
            # Project headers are written from the root; a header next to its includer resolves
            # to the same root-relative name, so that both spellings are judged alike.
            beside = os.path.normpath(os.path.join(os.path.dirname(path), header))
            if not os.path.exists(os.path.join(root, header)) and os.path.exists(os.path.join(root, beside)):
                header = beside
        yield header.replace(os.sep, "/")


def parts(path):
    return path.split("/")


def violations(path, header):
    """The rules `path` breaks by including `header`, as short phrases."""
    p, h = parts(path), parts(header)
    found = []
    if p[0] == "engine" and len(p) > 2:
        if h[0] in ("game", "apps"):
            found.append("engine never includes %s/" % h[0])
        elif h[0] == "engine" and len(h) > 2:
            mine, theirs = ENGINE_LEVELS.get(p[1]), ENGINE_LEVELS.get(h[1])
            if mine is None:
                found.append("engine/%s has no level in scripts/check_includes.py" % p[1])
            elif theirs is None:
                found.append("engine/%s has no level in scripts/check_includes.py" % h[1])
            elif theirs > mine:
                found.append("engine/%s (level %d) includes upward into engine/%s (level %d)" %
                             (p[1], mine, h[1], theirs))
    if p[0] == "game" and len(p) > 2:
        if h[0] == "game" and len(h) > 2 and h[1] != p[1]:
            mine, theirs = GAME_EDGES.get(p[1]), GAME_EDGES.get(h[1])
            if mine is None:
                found.append("game/%s has no row in GAME_EDGES of scripts/check_includes.py" % p[1])
            elif theirs is None:
                found.append("game/%s has no row in GAME_EDGES of scripts/check_includes.py" % h[1])
            elif p[1] == "core":
                found.append("game/core includes no other game folder")
            elif h[1] not in mine:
                found.append("game/%s may not include game/%s (GAME_EDGES)" % (p[1], h[1]))
        for library, pattern in FORBIDDEN_IN_GAME:
            if pattern.search(header):
                found.append("game never includes %s" % library)
    if p[0] == "game" and h[0] == "apps":
        found.append("game never includes apps/")
    return found


def sources(root):
    for top in ("engine", "game"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def read_exceptions(path):
    edges, problems = {}, []
    if not os.path.exists(path):
        return edges, problems
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if "->" not in line:
                problems.append("%s:%d: expected `file -> header`, got %r" % (path, number, line))
                continue
            source, header = (s.strip() for s in line.split("->", 1))
            edges[(source, header)] = number
    return edges, problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--exceptions", default=os.path.join(here, "include_exceptions.txt"))
    opts = parser.parse_args()

    exceptions, problems = read_exceptions(opts.exceptions)
    used, broken = set(), []
    for path in sources(opts.root):
        for header in includes_of(opts.root, path):
            rules = violations(path, header)
            if not rules:
                continue
            if (path, header) in exceptions:
                used.add((path, header))
                continue
            broken.append("%s: includes %s (%s)" % (path, header, "; ".join(rules)))

    stale = ["%s:%d: %s -> %s no longer breaks a rule; remove the line" %
             (opts.exceptions, exceptions[edge], edge[0], edge[1])
             for edge in sorted(set(exceptions) - used, key=exceptions.get)]

    for line in problems + broken + stale:
        print(line)
    if problems or broken or stale:
        print("check_includes: %d violations, %d stale exceptions, %d malformed lines" %
              (len(broken), len(stale), len(problems)))
        return 1
    print("check_includes: no violations (%d known ones excepted)" % len(used))
    return 0


if __name__ == "__main__":
    sys.exit(main())
