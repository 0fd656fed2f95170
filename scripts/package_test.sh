#!/usr/bin/env bash
# The Debian package as a packager and a player see it: lintian finds no
# error, the files stand where Debian puts a game's, the Depends name what
# the game loads, and the game unpacked elsewhere finds its own samples and
# programs from its own place: `gearfray play` makes a play folder ready.
#   package_test.sh DEB
set -uo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 ||
  fail "lintian finds errors: $(cat "$work/lintian")"
cat "$work/lintian"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
for path in /usr/games/gearfray /usr/libexec/gearfray/compile /usr/libexec/gearfray/arena \
  /usr/libexec/gearfray/fast /usr/libexec/gearfray/debug /usr/libexec/gearfray/edit \
  /usr/libexec/gearfray/league /usr/libexec/gearfray/challenge /usr/share/man/man6/gearfray.6.gz \
  /usr/share/games/gearfray/prepare-play-folder.sh /usr/share/games/gearfray/samples/SNIPER.RBC \
  /usr/share/games/gearfray/ladder/LADDER.TXT /usr/share/games/gearfray/ladder/SITTER.RBC \
  /usr/share/games/gearfray/syntax/nano/gearfray.nanorc \
  /usr/share/bash-completion/completions/gearfray \
  /usr/share/doc/gearfray/copyright /usr/share/doc/gearfray/changelog.gz; do
  grep -qx -- "$path" <<<"$contents" || fail "the package has no $path"
done
for document in README robot-language rac-format replay-format tutorial; do
  grep -qE "^/usr/share/doc/gearfray/$document\.md(\.gz)?$" <<<"$contents" ||
    fail "the package has no $document.md in /usr/share/doc/gearfray"
done
if grep -q '^/usr/bin/\|^/usr/share/gearfray/' <<<"$contents"; then
  fail "files outside the games folders: $(grep '^/usr/bin/\|^/usr/share/gearfray/' <<<"$contents")"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libadplug zlib1g libc6 libstdc++6; do
  [[ $depends == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

# Unpacked in another place, the game finds everything from its own.
dpkg-deb -x "$deb" "$work/root"
export GEARFRAY_PLAY=$work/play GEARFRAY_SOUND=off HOME=$work
unset GEARFRAY_TOOLS
printf '7\n' | "$work/root/usr/games/gearfray" play >"$work/out" 2>"$work/err" ||
  fail "gearfray play: status $?: $(cat "$work/err")"
grep -q "Thank you for playing Gearfray" "$work/out" || fail "gearfray play did not start the game: $(cat "$work/out")"
for robot in SNIPER TRACKER SITTER; do
  [ -s "$work/play/$robot.rac" ] || fail "gearfray play did not compile $robot into the play folder"
done
# The challenge finds its ladder in the game's own share folder too.
(cd "$work/play" && "$work/root/usr/games/gearfray" challenge --games 1 --matches 1 SNIPER.rac) \
  >"$work/out" 2>"$work/err" || fail "gearfray challenge: status $?: $(cat "$work/err")"
grep -q "SNIPER against the ladder" "$work/out" || fail "gearfray challenge: $(cat "$work/out")"
"$work/root/usr/games/gearfray" --version >/dev/null || fail "gearfray --version"
zcat "$work/root/usr/share/man/man6/gearfray.6.gz" | grep -q '/usr/share/games/gearfray' ||
  fail "the manual page does not name the installed data folder"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
