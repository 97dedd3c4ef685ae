#!/usr/bin/env bash
# Folders form layers: a source file includes headers of its own folder and of the folders below
# it, never of one above it or beside it. Prints every include that breaks this and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]="base"
  [files]="base files"
  [platform]="base platform"
  [script]="base files script"
  [image]="base files image"
  [scene]="base files script image scene"
  [loaders]="base files script image scene loaders"
  [render]="base files platform script image scene loaders render"
  [audio]="base files platform script audio"
  [app]="base files platform script image scene loaders render audio app"
)

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file line text; do
    included=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
    if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
      echo "$file:$line: $folder/ may not include $included/: ${text#*#}"
      status=1
    fi
  done < <(grep -Hn '^#include "[a-z_]*/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
exit $status
