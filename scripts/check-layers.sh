#!/usr/bin/env bash
# Checks that every subsystem of src includes only itself and the subsystems
# below it, so that no include runs back up and none makes a circle. The
# order, lowest first, is the one a newcomer reads the house in: the seam to
# the system, shared text, window helpers, settings, the log, the pop-up, the
# facts of files, rules, the watch, the prompt, and the program that joins them.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
layers=(platform common ui settings log notify facts rules watch prompt app)

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
cd "$root/src" || exit 1
for dir in */; do
  dir="${dir%/}"
  own=$(rank "$dir")
  if [ "$own" -lt 0 ]; then
    echo "src/$dir: a subsystem missing from the order in scripts/check-layers.sh"
    status=1
    continue
  fi
  while IFS=: read -r file line target; do
    to=$(rank "$target")
    if [ "$to" -lt 0 ] || [ "$to" -gt "$own" ]; then
      echo "src/$file:$line: $dir includes $target, which is not below it"
      status=1
    fi
  done < <(grep -rnoE '^#include "[a-z_]+/' "$dir" | sed -E 's/#include "([a-z_]+)\/$/\1/')
done
[ $status -eq 0 ] && echo "layers clean"
exit $status
