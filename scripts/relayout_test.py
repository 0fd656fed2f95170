#!/usr/bin/env python3
"""The rules of scripts/relayout.py that decide what is a path of the tree:
python3 scripts/relayout_test.py (no checkout is changed)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import relayout  # noqa: E402

MOVES = {
    "robots/machine.h": "machine/machine.h",
    "robots/folder.h": "machine/folder.h",
    "robots/folder.cpp": "machine/folder.cpp",
    "robots/compiler.h": "lang/compiler.h",
    "tools/arena/replay.h": "replay/replay.h",
    "tools/arena/console.cpp": "programs/arena/console.cpp",
    "tools/arena/testdata/first-edition/A.rac": "programs/arena/testdata/first-edition/A.rac",
    "tools/edit/edit.cpp": "programs/edit/edit.cpp",
    "arena/world.h": "world/world.h",
}
FILES = set(MOVES) | {"robots/samples/SITTER.RBC"}
FOLDERS = {"robots", "robots/samples", "tools", "tools/arena", "tools/arena/testdata",
           "tools/arena/testdata/first-edition", "tools/edit", "arena"}


def rewrite(text, **kind):
    return relayout.rewrite_paths(text, MOVES, FILES, FOLDERS, **kind)[0]


class PathsOfTheTree(unittest.TestCase):
    def test_references_that_move(self):
        cases = [
            ('#include "robots/machine.h"', '#include "machine/machine.h"', {"code": True}),
            ('#include "tools/arena/replay.h"', '#include "replay/replay.h"', {"code": True}),
            ("// see robots/compiler.h.", "// see lang/compiler.h.", {"code": True}),
            ('"${CMAKE_SOURCE_DIR}/tools/arena/testdata/first-edition"',
             '"${CMAKE_SOURCE_DIR}/programs/arena/testdata/first-edition"', {}),
            ("read through `robots/folder`;", "read through `machine/folder`;", {"prose": True}),
            ("the `arena/` folder", "the `world/` folder", {"prose": True}),
            ("the `tools/` folder", "the `programs/` folder", {"prose": True}),
            ('cp "$root"/tools/edit/edit.cpp x', 'cp "$root"/programs/edit/edit.cpp x', {}),
        ]
        for before, after, kind in cases:
            with self.subTest(before=before):
                self.assertEqual(rewrite(before, **kind), after)

    def test_what_only_looks_like_a_path_stays(self):
        cases = [
            ('folder_.put("tools/" + program, x);', {"code": True}),
            ('dir.put("tools/edit", "#!/bin/sh");', {"code": True}),
            ('cp "$scratch/arena/"*.rac "$scratch/bare/"', {}),
            ('"$tools/arena" "${robots[@]}"', {}),
            ("the arena/fast programs", {"prose": True}),
            ("robots/ of the play folder", {}),
            ('"${CMAKE_SOURCE_DIR}/robots/samples"', {}),
            ("ninja -C build arena_tests", {}),
        ]
        for text, kind in cases:
            with self.subTest(text=text):
                self.assertEqual(rewrite(text, **kind), text)

    def test_a_moved_cmake_file_names_what_stayed_behind_from_the_top(self):
        text = ('X="${CMAKE_CURRENT_SOURCE_DIR}/samples" '
                'Y="${CMAKE_CURRENT_SOURCE_DIR}/testdata/first-edition"')
        self.assertEqual(
            relayout.rewrite_current_source_dir(text, "robots/CMakeLists.txt",
                                                "machine/CMakeLists.txt", MOVES, FILES, FOLDERS),
            'X="${CMAKE_SOURCE_DIR}/robots/samples" '
            'Y="${CMAKE_SOURCE_DIR}/robots/testdata/first-edition"')
        self.assertEqual(
            relayout.rewrite_current_source_dir(
                'Y="${CMAKE_CURRENT_SOURCE_DIR}/testdata/first-edition"',
                "tools/arena/CMakeLists.txt", "programs/arena/CMakeLists.txt",
                MOVES, FILES, FOLDERS),
            'Y="${CMAKE_CURRENT_SOURCE_DIR}/testdata/first-edition"')

    def test_moved_sources_leave_their_lists(self):
        text = ("add_library(gearfray_robots STATIC\n  builtins.cpp\n  lexer.cpp\n"
                "  machine.cpp)\nadd_executable(robots_tests lexer_test.cpp machine_test.cpp)\n")
        out, lost = relayout.remove_moved_sources(text, {"lexer.cpp", "lexer_test.cpp"})
        self.assertEqual(out, "add_library(gearfray_robots STATIC\n  builtins.cpp\n"
                              "  machine.cpp)\nadd_executable(robots_tests machine_test.cpp)\n")
        self.assertEqual(lost, {"gearfray_robots": ["lexer.cpp"], "robots_tests": ["lexer_test.cpp"]})


if __name__ == "__main__":
    unittest.main()
