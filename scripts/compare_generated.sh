#!/usr/bin/env bash
# compare_generated.sh NATIVE_DIR CROSS_DIR: the pictures and sounds the generators made in two
# build trees (x86-64 and the ARM cross build) must be the same bytes: they are computed by our
# own code in floating point, so any difference is a fault of the build (a fused multiply-add,
# a wider intermediate) or of the code. The skin icons are left out: Mesa's software renderer
# draws them, and its compiled shaders round differently per architecture.
set -euo pipefail
native=$1
cross=$2
status=0
count=0
for folder in pictures sounds; do
  if [ ! -d "$native/$folder" ] || [ ! -d "$cross/$folder" ]; then
    echo "compare_generated: $folder missing in $native or $cross" >&2
    exit 1
  fi
  while IFS= read -r -d '' file; do
    rel=${file#"$native/"}
    count=$((count + 1))
    if ! cmp -s "$file" "$cross/$rel"; then
      echo "differs: $rel"
      status=1
    fi
  done < <(find "$native/$folder" -type f -print0)
done
[ $count -gt 0 ] || { echo "compare_generated: nothing to compare" >&2; exit 1; }
echo "compare_generated: $count files compared"
exit $status
