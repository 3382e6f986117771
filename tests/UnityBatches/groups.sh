#!/bin/sh
# Sorts the given files of one target into unity batches of at most <size> files and prints the
# CMake code written for them, then the exit status.
#   groups.sh <python> <unity_groups.py> <size> <file...>
python=$1
script=$2
size=$3
shift 3
dir=$(mktemp -d) || exit 2
list=$(printf '%s;' "$@")
printf 'Target\t%s\n' "${list%;}" >"$dir/targets.txt"
"$python" "$script" "$dir/targets.txt" "$dir/groups.cmake" "$size" 2>&1
status=$?
grep -v '^#' "$dir/groups.cmake"
rm -rf "$dir"
echo "exit $status"
