#!/usr/bin/env bash
# Makes sure the Debian packages that the build needs are there: installs the
# missing ones when run as root, otherwise names them and fails.
#
#   deps.sh game   what the game needs to build and run (./play)
#   deps.sh        that and what the tests, fuzz targets and benchmarks need
#                  (./test)
set -euo pipefail

game_packages=(cmake ninja-build g++ pkg-config libcli11-dev nlohmann-json3-dev libadplug-dev
  libsdl2-dev zlib1g-dev)
test_packages=(libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev adplay clang libclang-rt-dev
  vim nano parallel lua5.4 luajit asciinema chromium debhelper dpkg-dev lintian mandoc)

case "${1:-all}" in
  game) packages=("${game_packages[@]}") ;;
  all) packages=("${game_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: deps.sh [game|all]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing missing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null || true
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
