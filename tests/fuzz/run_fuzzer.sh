#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds over its committed seeds; what it finds that is
# new goes into the working corpus (kept between runs), a crashing input next to it.
# usage: run_fuzzer.sh BINARY SECONDS WORK_CORPUS SEED_CORPUS [--fresh]
# --fresh empties the working corpus first: a run of a few seconds in the test command then
# costs the same every time, instead of replaying all that earlier runs found.
set -euo pipefail
binary=$1 seconds=$2 work=$3 seeds=$4
if [ "${5:-}" = "--fresh" ]; then rm -rf "$work"; fi
mkdir -p "$work"
# Small inputs keep a short run's executions many; the deep-nesting and huge-value cases that
# matter fit well inside 64 KiB.
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work" "$seeds"
