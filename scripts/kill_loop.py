#!/usr/bin/env python3
"""Kills the game again and again while the autoplay bot plays, and checks that what was won
survives every kill.

Each cycle starts the headless game with the bot on one data folder, sends it SIGKILL after a
random moment of its play (as the system kills an app), then reads the progress file. The bot
logs "bot: level N: won ..." once a won level has been paid and the next one loads; by then the
level change is saved, so every start must find at least the level after the last one logged as
won, with at least the gold logged with it, in a file that can be read. A level whose payout
the kill cut short may be lost: only that one.

    scripts/kill_loop.py --binary build/apps/legrace/legrace [--cycles 500] [--max-delay 0.6]

Prints one line per cycle with --verbose, and a summary; exits 1 on any loss.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WON = re.compile(r"bot: level (\d+): won in [0-9.]+ s, gold (-?\d+)")


def saved(data):
    """The progress file's record, None when there is none, or the string 'unreadable'."""
    path = os.path.join(data, "PlayerData.json")
    if not os.path.exists(path):
        return None
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return "unreadable"


def won_levels(trace_path):
    won = []
    try:
        with open(trace_path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if '"bot: level' not in line:
                    continue
                m = WON.search(line)
                if m:
                    won.append((int(m.group(1)), int(m.group(2))))
    except OSError:
        pass
    return won


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--cycles", type=int, default=500)
    parser.add_argument("--min-delay", type=float, default=0.02, help="wall seconds before the kill, at least")
    parser.add_argument("--max-delay", type=float, default=0.6, help="wall seconds before the kill, at most")
    parser.add_argument("--seed", type=int, default=1, help="seeds the kill moments and the game's seeds")
    parser.add_argument("--keep", help="a folder to play in and keep, instead of a temporary one")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    work = args.keep or tempfile.mkdtemp(prefix="legrace-kill-loop-")
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    trace = os.path.join(work, "trace.jsonl")
    failures = []
    total_won = 0
    kills = 0
    started = time.monotonic()
    try:
        for cycle in range(1, args.cycles + 1):
            before = saved(data)
            if before == "unreadable":
                failures.append(f"cycle {cycle}: the progress file cannot be read before the start")
                break
            level_before = before["Level"] if before else 1
            gold_before = before["GoldNumber"] if before else 1000
            if os.path.exists(trace):
                os.remove(trace)
            game = subprocess.Popen(
                [args.binary, "--headless", "--bot", "--seed", str(args.seed * 100000 + cycle), "--data-dir",
                 data, "--trace", trace, "--seconds", "100000"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(args.min_delay, args.max_delay))
            if game.poll() is None:
                game.send_signal(signal.SIGKILL)
                kills += 1
            game.wait()

            won = won_levels(trace)
            total_won += len(won)
            after = saved(data)
            where = f"cycle {cycle} (start at level {level_before}, {len(won)} won)"
            if after == "unreadable":
                failures.append(f"{where}: the progress file cannot be read after the kill")
                break
            level_after = after["Level"] if after else 1
            gold_after = after["GoldNumber"] if after else 1000
            if won:
                last_level, last_gold = won[-1]
                if level_after < last_level + 1:
                    failures.append(f"{where}: won level {last_level} but the file holds level {level_after}")
                if gold_after < last_gold:
                    failures.append(f"{where}: had {last_gold} gold after level {last_level}, the file {gold_after}")
                if after is None:
                    failures.append(f"{where}: no progress file after won levels")
            if level_after < level_before:
                failures.append(f"{where}: the file went back to level {level_after}")
            if gold_after < gold_before and not won:
                failures.append(f"{where}: gold went down from {gold_before} to {gold_after}")
            if args.verbose:
                print(f"{where}: file at level {level_after}, gold {gold_after}")
            asides = [n for n in os.listdir(data) if ".corrupt-" in n]
            if asides:
                failures.append(f"{where}: a progress file was kept aside as unreadable: {asides}")
                break
    finally:
        final = saved(data)
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    seconds = time.monotonic() - started
    level = final["Level"] if isinstance(final, dict) else "?"
    print(f"kill loop: {args.cycles} cycles, {kills} kills during play, {total_won} levels won, "
          f"reached level {level}, {len(failures)} losses, {seconds:.0f} s")
    for failure in failures[:20]:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
