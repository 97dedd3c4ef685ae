#!/usr/bin/env bash
# Folders form layers: a folder uses its own and the folders below it, never one above it or
# beside it. One table says what each folder may use; three checks hold every folder to it:
#   - includes of another folder's headers ("folder/file.h");
#   - forward declarations of classes that another folder defines;
#   - the libraries its CMakeLists.txt links.
# Prints every breach and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

engine="base files platform image script scene loaders render audio timeline"
declare -A allowed=(
  [base]="base"
  [files]="base files"
  [platform]="base platform"
  [image]="base files image"
  [script]="base files script"
  [scene]="base files image script scene"
  [loaders]="base files image script scene loaders"
  [render]="base files platform image scene render"
  [audio]="base files platform audio"
  [timeline]="base files platform image script scene loaders render audio timeline"
  [app]="$engine app tools"
  [tools]="base files platform image script scene loaders render audio tools"
  # Fuzz targets and benchmarks reach into every engine folder and the tests' support files.
  [fuzz]="$engine app tools fuzz tests"
  [bench]="$engine app tools bench tests"
)

status=0
breach() {
  echo "$1"
  status=1
}
may_use() { [[ " ${allowed[$1]} " == *" $2 "* ]]; }

# Which folder defines each class.
declare -A home=()
while IFS=: read -r file _ text; do
  name=$(sed -E 's/^(class|struct) ([A-Za-z0-9_]+).*/\2/' <<<"$text")
  home[$name]=${file%%/*}
done < <(grep -HnE '^(class|struct) [A-Za-z0-9_]+( final)?( :[^;]*)? \{' \
  $(for f in "${!allowed[@]}"; do ls "$f"/*.h 2>/dev/null; done) || true)

for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  sources=$(ls "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
  [ -n "$sources" ] || continue

  while IFS=: read -r file line text; do
    included=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
    may_use "$folder" "$included" ||
      breach "$file:$line: $folder/ may not include $included/: ${text#*#}"
  done < <(grep -Hn '^#include "[a-z_]*/' $sources || true)

  while IFS=: read -r file line text; do
    name=$(sed -E 's/^(class|struct) ([A-Za-z0-9_]+);.*/\2/' <<<"$text")
    owner=${home[$name]:-}
    [ -z "$owner" ] || may_use "$folder" "$owner" ||
      breach "$file:$line: $folder/ may not name $owner/'s $name"
  done < <(grep -HnE '^(class|struct) [A-Za-z0-9_]+;' $sources || true)

  if [ -f "$folder/CMakeLists.txt" ]; then
    for library in $(sed -n '/target_link_libraries/,/)/p' "$folder/CMakeLists.txt" |
      tr -s ' ()\n' '\n' | grep -xE "$(tr ' ' '|' <<<"$engine app tools")" || true); do
      may_use "$folder" "$library" ||
        breach "$folder/CMakeLists.txt: $folder/ may not link $library"
    done
  fi
done
exit $status
