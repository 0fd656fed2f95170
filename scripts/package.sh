#!/usr/bin/env bash
# Builds the Debian package of the game (debhelper, from debian/) and prints
# its path as its last line.
#
#   package.sh [FOLDER]   builds in FOLDER (default: build-package/ of the
#                         repository), from a copy of the source there
#
# The copy holds the files of the work tree that git knows of (tracked, or
# new and not ignored), so a package can be made before a commit; without
# git, every file but the build folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-package}
"$root/scripts/deps.sh" >&2

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
source=$out/gearfray-$version
rm -rf -- "$source"
mkdir -p -- "$source"
out=$(cd "$out" && pwd)
source=$out/gearfray-$version
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z -co --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -C "$source" -xf -
else
  (cd "$root" && tar --exclude='./build*' -cf - .) | tar -C "$source" -xf -
fi

# As many compilers at once as there are cores, unless DEB_BUILD_OPTIONS says.
case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)" ;;
esac
if command -v ccache >/dev/null; then
  export GEARFRAY_CMAKE_OPTIONS="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
(cd "$source" && dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log" >&2
  echo "package.sh: the package did not build; see $out/build.log" >&2
  exit 1
}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/gearfray_${version}_${arch}.deb
[ -f "$deb" ] || { echo "package.sh: no $deb" >&2; exit 1; }
echo "$deb"
