#!/usr/bin/env bash
# Records what the game does headless with the bot on every level, and compares two recordings,
# so that a change meant only to make play cheaper can be shown to leave play exactly as it was.
#
#   scripts/trace_check.sh record DIR [BINARY]   # levels 1-39 into DIR (BINARY: build/apps/legrace/legrace)
#   scripts/trace_check.sh compare DIR_A DIR_B   # exit 1 and name the levels whose files differ
#
# Each level is played from a fresh data folder for fixed counts of frames at the fixed frame
# time, with the same seed: the event trace (every event, every log line, the player record as
# it is saved) and the state dumped at the end (the runners' positions and velocities to the
# last bit) must come out byte for byte the same. Two lengths of play, so that a difference
# that a later frame happens to hide still shows.
# Set LEVELS="1 11 31" or FRAMES="N ..." to record fewer.
set -euo pipefail

usage() {
    sed -n 5,6p "$0" >&2
    exit 2
}

record() {
    local out=$1 binary=${2:-build/apps/legrace/legrace}
    local frames
    [ -x "$binary" ] || { echo "no game binary at $binary" >&2; exit 2; }
    mkdir -p "$out"
    local data
    data=$(mktemp -d)
    trap 'rm -rf "$data"' RETURN
    local pids=()
    for level in ${LEVELS:-$(seq 1 39)}; do
      for frames in ${FRAMES:-1500 4000}; do
        local name="level-$level-$frames"
        mkdir -p "$data/$name"
        "$binary" --headless --bot --seed 3 --level "$level" --frames "$frames" \
            --data-dir "$data/$name" --trace "$out/$name.trace.jsonl" \
            --dump-state "$out/$name.state.json" >"$out/$name.stdout" 2>&1 &
        pids+=($!)
        # Four at a time: the machine is shared.
        if [ ${#pids[@]} -ge 4 ]; then
            wait "${pids[0]}" || echo "level run ended with an error (see its stdout)" >&2
            pids=("${pids[@]:1}")
        fi
      done
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || echo "level run ended with an error (see its stdout)" >&2
    done
    echo "recorded $(ls "$out"/*.trace.jsonl | wc -l) runs into $out"
}

compare() {
    local a=$1 b=$2 differ=0 count=0
    for file in "$a"/*.trace.jsonl "$a"/*.state.json; do
        local name
        name=$(basename "$file")
        count=$((count + 1))
        if ! cmp -s "$file" "$b/$name"; then
            echo "differs: $name"
            differ=1
        fi
    done
    if [ $differ -eq 0 ]; then
        echo "identical: $count files"
    fi
    return $differ
}

case "${1:-}" in
    record) [ $# -ge 2 ] || usage; record "$2" "${3:-}" ;;
    compare) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
    *) usage ;;
esac
