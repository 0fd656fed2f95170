#!/usr/bin/env bash
# Prepares a play folder: copies in the sample robots and include files that
# it does not have yet, and compiles every sample robot that has no compiled
# robot yet, so that a match or a tournament can start at once.
#
#   prepare-play-folder.sh FOLDER SAMPLES COMPILE [SAMPLES...]
#
# Every SAMPLES folder given is a source of sample robots; one that does not
# exist is passed over, and of two samples of the same name the first wins.
# FOLDER is made when missing and kept between runs. A file of the folder is
# never overwritten: a sample is copied only when no file of its name exists
# in any letter case, and a robot is compiled only when it has no .rac in any
# letter case. The compiler runs in a scratch folder, so that its listing
# never replaces the folder's own ERROR.TXT; it compiles the folder's version
# of the source and the folder's include files, a player's changes included.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 FOLDER SAMPLES COMPILE [SAMPLES...]" >&2
  exit 2
fi
folder=$1
compile=$3
sample_folders=("$2" "${@:4}")
# The compiler runs in another folder: a path to it must not be relative.
case $compile in
  /*) ;;
  */*) compile=$(cd -- "$(dirname -- "$compile")" && pwd)/$(basename -- "$compile") ;;
esac

# The name of the file in $1 that is $2 apart from letter case, if any.
find_any_case() {
  find "$1" -maxdepth 1 -type f -iname "$2" -print -quit
}

mkdir -p -- "$folder"
shopt -s nullglob nocaseglob

samples=()
sources=()
for set in "${sample_folders[@]}"; do
  [ -d "$set" ] || continue
  samples+=("$set"/*.RBC "$set"/*.RIN)
  sources+=("$set"/*.RBC)
done

for sample in "${samples[@]}"; do
  name=$(basename -- "$sample")
  if [ -z "$(find_any_case "$folder" "$name")" ]; then
    cp -- "$sample" "$folder/$name"
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

for sample in "${sources[@]}"; do
  name=$(basename -- "$sample")
  robot=${name%.*}
  [ -n "$(find_any_case "$folder" "$robot.rac")" ] && continue
  source=$(find_any_case "$folder" "$name")
  [ -n "$source" ] || continue
  rm -rf -- "${scratch:?}"/*
  cp -- "$source" "$scratch/$robot.RBC"
  for include in "$folder"/*.RIN; do
    cp -- "$include" "$scratch/"
  done
  if (cd "$scratch" && "$compile" "$robot" >/dev/null 2>&1) && [ -f "$scratch/$robot.rac" ]; then
    cp -- "$scratch/$robot.rac" "$folder/$robot.rac"
  else
    echo "$robot did not compile; see its listing with option 3 of the menu." >&2
  fi
done
