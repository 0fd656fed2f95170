#!/usr/bin/env bash
# Checks that none of the given programs or libraries holds a test double
# or test support: their symbols (nm -C) name no fake seam, no FakeSound, no recording
# robot world, no scratch folder or other helper of the tests, and nothing
# of GoogleTest. Each file must have symbols of the game, so that a
# stripped or empty file cannot pass unseen.
#   no-test-doubles_test.sh FILE...
set -euo pipefail
doubles='FakeConsole|FakeCommandRunner|FakePlayFolder|FakeClock|FakeSound|RecordingWorld|ScratchDirectory|EnvironmentOverride|FileSizeLimit|ProgramExit|PtySession|testing::'
status=0
for file in "$@"; do
  symbols=$(nm -C "$file" 2>/dev/null) || { echo "FAIL: nm cannot read $file" >&2; exit 1; }
  if ! grep -q 'gearfray::' <<<"$symbols"; then
    echo "FAIL: $file has no symbols of the game" >&2
    exit 1
  fi
  found=$(grep -E "$doubles" <<<"$symbols" || true)
  if [[ -n $found ]]; then
    echo "FAIL: test code in $(basename "$file"):" >&2
    sed -n 1,5p <<<"$found" >&2
    status=1
  fi
done
exit $status
