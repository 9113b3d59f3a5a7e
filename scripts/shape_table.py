#!/usr/bin/env python3
"""Races the seven pad-drawn shapes over every track piece and the sample levels (the
ShapeTable tests), prints the table, and with --write brings the crossing times (and whether
a hazard sent the shape back on the way) in
assets/config/PieceLegs.json up to date (what each piece asks and why are the designer's, kept
as written; a piece without them asks for its fastest shape)."""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHAPES = ["flat", "short", "vertical", "diagonal", "v", "zigzag", "ring"]
NAMES = ["flat bar", "short bar", "vertical", "diagonal", "V", "zigzag", "ring"]


def template(label):
    if label == "Open":
        return None
    if label.startswith("Check"):
        return "检查点" + label[5:]
    return "跑道模块" + label


def main():
    build = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))
    env = dict(os.environ, LEGRACE_SHAPE_TABLE="1")
    out = subprocess.run([os.path.join(build, "tests", "game_tests"), "--gtest_filter=*ShapeTable*"],
                         env=env, capture_output=True, text=True).stdout
    rows = {"piece": [], "level": [], "legs": []}
    for line in out.splitlines():
        m = re.match(r"\[shape (piece|level|legs)\] (.*)", line)
        if m:
            rows[m.group(1)].append(m.group(2))
    print("legs each shape gives:")
    for r in rows["legs"]:
        print("  " + r)
    header = "| piece | " + " | ".join(NAMES) + " | fastest |"
    for kind in ("piece", "level"):
        print()
        print(header.replace("piece", "level") if kind == "level" else header)
        print("|" + "---|" * (len(NAMES) + 2))
        for r in rows[kind]:
            print("| " + r.replace("|", " | ").replace("  ", " ") + " |")
    if "--write" not in sys.argv:
        return
    path = os.path.join(ROOT, "assets", "config", "PieceLegs.json")
    table = json.load(open(path, encoding="utf-8")) if os.path.exists(path) else {}
    pieces = table.setdefault("pieces", {})
    for r in rows["piece"]:
        cells = [c.strip() for c in r.split("|")]
        label, times = cells[0], cells[1:1 + len(SHAPES)]
        values = [None if t.rstrip("*") == "DNF" else float(t.rstrip("*")) for t in times]
        sent_back = [t.endswith("*") for t in times]
        name = template(label)
        if name is None:
            table["open"] = values
            continue
        entry = pieces.setdefault(name, {})
        fastest = min((v, i) for i, v in enumerate(values) if v is not None)[1]
        entry.setdefault("asks", SHAPES[fastest])
        entry.setdefault("why", "")
        entry["times"] = values
        entry["sentBack"] = sent_back
    table["shapes"] = SHAPES
    ordered = {"shapes": table["shapes"], "open": table.get("open"), "pieces": dict(sorted(pieces.items()))}
    text = json.dumps(ordered, ensure_ascii=False, indent=1)
    # A row of times on one line each, as the table prints it.
    text = re.sub(r"\[\s*([^\[\]{}]*?)\s*\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    print("\nwrote " + path)


if __name__ == "__main__":
    main()
