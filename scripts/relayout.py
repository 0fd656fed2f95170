#!/usr/bin/env python3
"""Moves the source tree into folders whose names say what they hold.

Run at the top of a clean checkout:  python3 scripts/relayout.py

  robots/            the language, the machine, the .rac format and the
                     compile program's work, in one library, becomes:
    lang/            the robot language and its compiler (gearfray_lang)
    machine/         the robot machine, its programs and the .rac format,
                     the robot world it sees, the robots' memory
                     (gearfray_machine, gearfray_machine_testing,
                     gearfray_machine_baseline)
    programs/compile/  what `compile NAME` does (gearfray_compile_tool)
    robots/          keeps the robots: samples/ and ladder/
  arena/             the world and its rules  ->  world/ (gearfray_world)
  tools/arena/       the arena programs       ->  programs/arena/, with the
                     replay format, its recorder and the play folder's
                     replays  ->  replay/ (gearfray_replay)
  tools/PROGRAM/     every other companion    ->  programs/PROGRAM/

Files are placed by rules on their names (a file that the rules do not
know goes where its own includes say, else with the program or library it
was built into before), so files added since these rules were written move
too. Every reference to a moved path is then rewritten over every tracked
text file: #include lines, CMake files, scripts, packaging, documents. Only
path-shaped references change (a folder followed by a slash, at the start
of a path), never the words themselves ("the arena", `arena` the program).

The moves are staged with `git mv` and the edits left in the working tree,
for review and one commit. A second run refuses: the layout is there.
"""

import os
import re
import subprocess
import sys

SELF = "scripts/relayout.py"
# The script and its test name the old paths on purpose: never rewritten.
UNTOUCHED = (SELF, "scripts/relayout_test.py")

# --- Where each file goes -------------------------------------------------

# robots/: by the stem of the file's name (foo.h, foo.cpp, foo_test.cpp and
# foo_fuzz.cpp follow foo). What no rule names goes by its includes (see
# place_unknown_robots_file), else to machine/, the library it was in.
LANG_STEMS = {
    "lexer", "token_stream", "sources", "scopes", "parser", "expressions",
    "emitter", "includes", "compiler", "compiler_limits", "listing",
    "samples", "test_support",
}
COMPILE_STEMS = {"compile_command", "suggestion"}
# Stems that stay in machine/ even where their includes reach the compiler
# (benchmarks and tests that compile robots to run them).
MACHINE_STEMS = {
    "arithmetic", "builtins", "opcodes", "program", "machine",
    "machine_dispatch", "machine_handlers", "machine_kernel",
    "baseline_machine", "rac_format", "world", "rules", "splitmix64",
    "sine_table", "memory_file", "recording_world", "folder", "robots_bench",
    "dispatch_environment", "third_edition",
}
# The machine's benchmark is named for it, as its program is.
FILE_RENAMES = {"robots_bench.cpp": "machine_bench.cpp"}
# Subfolders of robots/ stay where they are: robots/ holds the robots.
ROBOTS_KEPT_SUBFOLDERS = ("samples/", "ladder/")

# tools/arena/: the replay format, its scene, recorder and folder of
# replays go to replay/; the rest (and every file no rule names) stays with
# the arena programs.
REPLAY_STEMS = {"replay", "replay_files", "replay_recorder", "scene"}

# The library each new folder is built into, and the old names that go.
FOLDER_LIBRARY = {
    "lang": "gearfray_lang",
    "machine": "gearfray_machine",
    "programs/compile": "gearfray_compile_tool",
    "replay": "gearfray_replay",
    "world": "gearfray_world",
}
# The libraries that the split makes: what linked the one library before
# may need them now.
NEW_LIBRARIES = ("gearfray_lang", "gearfray_compile_tool", "gearfray_replay")
TARGET_RENAMES = {
    "gearfray_robots_testing": "gearfray_machine_testing",
    "gearfray_robots_baseline": "gearfray_machine_baseline",
    "robots_tests": "machine_tests",
    "robots_bench": "machine_bench",
    "gearfray_arena": "gearfray_world",
}
# Headers built into a library other than their folder's.
HEADER_LIBRARY = {
    "machine/recording_world.h": "gearfray_machine_testing",
    "machine/baseline_machine.h": "gearfray_machine_baseline",
}

TEXT_SUFFIXES = (
    ".cpp", ".h", ".c", ".txt", ".cmake", ".md", ".sh", ".py", ".js", ".css",
    ".in", ".json", ".bash-completion", ".6", ".yml", ".yaml",
)


def fail(message):
    sys.exit(f"relayout: {message}")


def git(*args, capture=True):
    result = subprocess.run(["git", *args], capture_output=capture, text=True)
    if result.returncode != 0:
        fail(f"git {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


def stem_of(name):
    base = name.rsplit(".", 1)[0]
    for suffix in ("_test", "_fuzz", "_e2e_test"):
        if base.endswith(suffix):
            return base[: -len(suffix)]
    return base


def includes_of(text):
    return re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M)


def read(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)


def place_robots_files(names):
    """robots/NAME -> its new path, for every file directly in robots/."""
    placed = {}
    unknown = []
    for name in names:
        stem = stem_of(name)
        if name == "CMakeLists.txt" or stem in MACHINE_STEMS:
            placed[name] = "machine"
        elif stem in LANG_STEMS:
            placed[name] = "lang"
        elif stem in COMPILE_STEMS:
            placed[name] = "programs/compile"
        else:
            unknown.append(name)
    # A file the rules do not know follows its own kind: a test or a fuzz
    # target goes with the file it tests; a source that includes the
    # compiler's headers, or that only the compiler's files include, goes
    # to lang/; the rest stays in the machine's library.
    texts = {n: read(f"robots/{n}") for n in names}
    changed = True
    while changed:
        changed = False
        for name in unknown:
            if name in placed:
                continue
            stem = stem_of(name)
            partner = next((placed[n] for n in placed
                            if stem_of(n) == stem and not re.search(r"_(test|fuzz)\.", n)), None)
            if partner:
                placed[name] = partner
                changed = True
                continue
            own = {i.split("/", 1)[1] for i in includes_of(texts[name]) if i.startswith("robots/")}
            if any(placed.get(i) == "lang" for i in own):
                placed[name] = "lang"
                changed = True
                continue
            header = stem + ".h"
            users = [n for n in names if n != name and stem_of(n) != stem
                     and not re.search(r"_(test|fuzz|bench)\.", n)
                     and f"robots/{header}" in includes_of(texts[n])]
            if users and all(placed.get(u) == "lang" for u in users):
                placed[name] = "lang"
                changed = True
    for name in unknown:
        placed.setdefault(name, "machine")
    return placed, [n for n in unknown]


def plan_moves(tracked):
    """Old path -> new path for every tracked file that moves."""
    moves = {}
    robots_direct = [p[len("robots/"):] for p in tracked
                     if p.startswith("robots/") and "/" not in p[len("robots/"):]]
    robots_dest, robots_unknown = place_robots_files(robots_direct)
    for path in tracked:
        if path == SELF:
            continue
        if path.startswith("robots/"):
            rest = path[len("robots/"):]
            if rest.startswith(ROBOTS_KEPT_SUBFOLDERS) or "/" in rest:
                continue
            moves[path] = f"{robots_dest[rest]}/{FILE_RENAMES.get(rest, rest)}"
        elif path.startswith("tools/arena/"):
            rest = path[len("tools/arena/"):]
            # The replay tests play matches through the arena programs: they
            # stay with those programs' tests.
            if "/" not in rest and stem_of(rest) in REPLAY_STEMS and not rest.endswith("_test.cpp"):
                moves[path] = f"replay/{rest}"
            else:
                moves[path] = f"programs/arena/{rest}"
        elif path.startswith("tools/"):
            moves[path] = "programs/" + path[len("tools/"):]
        elif path.startswith("arena/"):
            moves[path] = "world/" + path[len("arena/"):]
    return moves, robots_unknown


# --- Rewriting references -------------------------------------------------

# Folder references that are not files: the longest prefix wins.
FOLDER_MAP = [
    ("tools/arena", "programs/arena"),
    ("tools", "programs"),
    ("arena", "world"),
    ("robots", "robots"),
]

# What may stand before a path that is written from the top of the tree
# with something in front of its slash.
ROOT_PREFIXES = (
    "${CMAKE_SOURCE_DIR}", "${PROJECT_SOURCE_DIR}", "$root", '"$root"', "${root}",
    '$root"', 'GEARFRAY_SOURCE_DIR "', "$top", "$repo", "$source",
    # The build tree's folders follow the source tree's.
    "build", "build-release", "build-sanitize", "build-fuzz", "${CMAKE_BINARY_DIR}", "$build",
)
PATH_RE = re.compile(r"(?:robots|arena|tools)/[A-Za-z0-9_.+/-]*")
BEFORE_OK = set(" \t\n\"'`(<[=,:;{|>*")


def map_path(path, moves, old_files, old_folders):
    """The new form of a path-shaped reference, or None to leave it."""
    trail = path.endswith("/")
    core = path.rstrip("/")
    # A trailing full stop or comma of prose is no part of a path.
    tail = ""
    while core and core[-1] in ".,":
        tail = core[-1] + tail
        core = core[:-1]
    if core in moves:
        return moves[core] + ("/" if trail else "") + tail
    for ext in (".h", ".cpp"):
        if core + ext in moves:
            return moves[core + ext][: -len(ext)] + ("/" if trail else "") + tail
    if core in old_folders or trail:
        for old, new in FOLDER_MAP:
            if core == old or core.startswith(old + "/"):
                if core != old and core not in old_folders:
                    return None
                return new + core[len(old):] + ("/" if trail else "") + tail
    return None


def in_code_reference(text, start):
    """In C and C++, a path names the source tree in an #include line or a
    comment; a string may name a folder of its own (a test's "tools/edit"
    stand-in), which is left alone."""
    line_start = text.rfind("\n", 0, start) + 1
    line = text[line_start:start]
    if re.match(r"\s*#\s*include\b", line):
        return True
    code = re.sub(r'"(?:[^"\\]|\\.)*"', '""', line)
    if "//" in code and code.count('"') % 2 == 0:
        return True
    opened = text.rfind("/*", 0, start)
    return opened != -1 and text.rfind("*/", opened, start) == -1


def rewrite_paths(text, moves, old_files, old_folders, code=False, prose=False):
    out = []
    last = 0
    count = 0
    for m in PATH_RE.finditer(text):
        start = m.start()
        before = text[start - 1] if start > 0 else "\n"
        if before == "/":
            head = text[max(0, start - 40):start - 1]
            if not head.endswith(ROOT_PREFIXES):
                continue
        elif before not in BEFORE_OK:
            continue
        elif code and not in_code_reference(text, start):
            continue
        # A top folder alone ("tools/") names the tree's folder only in the
        # documents; in code it is as often a folder of a test's own.
        if not prose and re.fullmatch(r"(?:robots|arena|tools)/", m.group(0)):
            continue
        new = map_path(m.group(0), moves, old_files, old_folders)
        if new is None or new == m.group(0):
            continue
        out.append(text[last:start])
        out.append(new)
        last = m.end()
        count += 1
    out.append(text[last:])
    return "".join(out), count


def rewrite_current_source_dir(text, old_path, new_path, moves, old_files, old_folders):
    """In a CMake file that moved, ${CMAKE_CURRENT_SOURCE_DIR}/X names what
    was beside it: it stays so where X moved along, else it names X's new
    place from the top of the tree."""
    old_folder = os.path.dirname(old_path)
    new_folder = os.path.dirname(new_path)

    def one(m):
        rest = m.group(1)
        old = f"{old_folder}/{rest}"
        new = map_path(old, moves, old_files, old_folders) or old
        if new == new_folder or new.startswith(new_folder + "/"):
            return "${CMAKE_CURRENT_SOURCE_DIR}" + new[len(new_folder):]
        return "${CMAKE_SOURCE_DIR}/" + new

    return re.sub(r"\$\{CMAKE_CURRENT_SOURCE_DIR\}/([A-Za-z0-9_.+/-]+)", one, text)


def guard_of(path):
    return "GEARFRAY_" + re.sub(r"[^A-Za-z0-9]", "_", path[:-2]).upper() + "_H"


# --- CMake ----------------------------------------------------------------

def statements(text):
    """(name, start, end, args) of each command, nested ones included."""
    found = []
    for m in re.finditer(r"(?m)^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*\(", text):
        depth = 0
        i = m.end() - 1
        quoted = False
        while i < len(text):
            c = text[i]
            if c == '"' and text[i - 1] != "\\":
                quoted = not quoted
            elif not quoted and c == "(":
                depth += 1
            elif not quoted and c == ")":
                depth -= 1
                if depth == 0:
                    break
            elif not quoted and c == "#" and depth:
                while i < len(text) and text[i] != "\n":
                    i += 1
            i += 1
        found.append((m.group(1), m.start(), i + 1, text[m.end():i]))
    return found


def cmake_tokens(args):
    return re.findall(r'"[^"]*"|[^\s()]+', re.sub(r"#[^\n]*", "", args))


def remove_moved_sources(text, folder_files):
    """Drops from a CMake file the bare source names in `folder_files` (a
    set of names that left this folder); returns the text and, for each
    target, the names it lost."""
    lost = {}
    pieces = []
    last = 0
    for name, start, end, args in statements(text):
        if name not in ("add_library", "add_executable", "target_sources"):
            continue
        tokens = cmake_tokens(args)
        if not tokens:
            continue
        gone = [t for t in tokens[1:] if t in folder_files]
        if not gone:
            continue
        lost.setdefault(tokens[0], []).extend(gone)
        body = text[start:end]
        for t in gone:
            body = re.sub(r"(?m)^[ \t]+" + re.escape(t) + r"[ \t]*\n", "", body)
            body = re.sub(r"(?<![\w.])" + re.escape(t) + r"(?![\w.])[ \t]*", "", body)
        body = re.sub(r"[ \t]+\)", ")", body)
        pieces.append(text[last:start])
        pieces.append(body)
        last = end
    pieces.append(text[last:])
    return "".join(pieces), lost


def target_sources_in(text):
    """target -> its source names, from add_library/add_executable/target_sources."""
    sources = {}
    for name, _, _, args in statements(text):
        if name in ("add_library", "add_executable", "target_sources"):
            tokens = cmake_tokens(args)
            if tokens:
                sources.setdefault(tokens[0], []).extend(
                    t for t in tokens[1:] if re.search(r"\.(cpp|c|h)$", t))
    return sources


def project_includes(paths):
    """Every project header that `paths` include, through headers too."""
    seen = set()
    todo = [p for p in paths if os.path.isfile(p)]
    headers = set()
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        for inc in includes_of(read(p)):
            if os.path.isfile(inc):
                headers.add(inc)
                todo.append(inc)
    return headers


def library_of_header(header):
    if header in HEADER_LIBRARY:
        return HEADER_LIBRARY[header]
    folder = os.path.dirname(header)
    return FOLDER_LIBRARY.get(folder)


def libraries_for(paths, exclude=()):
    libs = []
    for h in sorted(project_includes(paths)):
        lib = library_of_header(h)
        if lib and lib not in exclude and lib not in libs:
            libs.append(lib)
    order = ["gearfray_compile_tool", "gearfray_lang", "gearfray_machine_testing",
             "gearfray_machine_baseline", "gearfray_machine", "gearfray_replay", "gearfray_world"]
    return sorted(libs, key=lambda l: order.index(l) if l in order else len(order))


def folder_has_lib(folder):
    return any(os.path.isfile(os.path.join(folder, f)) for f in os.listdir(folder)
               if f.endswith(".cpp") and not re.search(r"(_test|_fuzz|_bench|main)\.cpp$", f))


def lists(names, indent="  "):
    return "".join(f"\n{indent}{n}" for n in names)


def split_off_tests(old_text, old_target, new_target, tests, folder):
    """The statements of `old_target` that a new test program of the same
    kind needs, with its name: compile definitions, dependencies and the
    registration of its tests."""
    copied = []
    for name, start, end, args in statements(old_text):
        tokens = cmake_tokens(args)
        if (name in ("target_compile_definitions", "add_dependencies", "gtest_discover_tests")
                and tokens and tokens[0] == old_target):
            body = old_text[start:end].strip()
            body = re.sub(r"(?<![\w])" + re.escape(old_target) + r"(?![\w])", new_target, body)
            copied.append("  " + body)
    return copied


def library_cmake(folder, library, comment, tests_from, extra_links="", preamble=""):
    """The CMake file of a folder split off another: its library of every
    source file there, linked with what those files include, and its own
    test program (when it has tests) made like the one its tests came from."""
    files = sorted(f for f in os.listdir(folder) if os.path.isfile(os.path.join(folder, f)))
    sources = [f for f in files if f.endswith(".cpp")
               and not re.search(r"(_test|_fuzz|_bench)\.cpp$", f) and f != "main.cpp"]
    tests = [f for f in files if f.endswith("_test.cpp")]
    paths = [os.path.join(folder, f) for f in files if f.endswith((".cpp", ".h"))
             and not re.search(r"(_test|_fuzz|_bench)\.cpp$", f) and f != "main.cpp"
             and f != "test_support.h"]
    links = libraries_for(paths, exclude=(library,))
    text = comment + preamble
    text += f"add_library({library} STATIC{lists(sources)})\n"
    text += f"gearfray_include_root({library})\n"
    public = " ".join(links + (["gearfray_files"] if any(
        h.startswith("files/") for h in project_includes(paths)) else []))
    text += f"target_link_libraries({library} PUBLIC {public}{extra_links})\n"
    if tests:
        old_text, old_target = tests_from
        new_target = library.replace("gearfray_", "").replace("_tool", "") + "_tests"
        test_links = libraries_for([os.path.join(folder, t) for t in tests], exclude=(library,))
        text += "\nif(GEARFRAY_TESTS)\n"
        text += f"  add_executable({new_target}{lists(tests, '    ')})\n"
        test_libs = " ".join([library] + test_links + ["GTest::gtest", "GTest::gtest_main"])
        text += f"  target_link_libraries({new_target} PRIVATE {test_libs})\n"
        text += "\n".join(split_off_tests(old_text, old_target, new_target, tests, folder)) + "\n"
        text += "endif()\n"
    return text, sources + tests


LANG_COMMENT = """\
# The robot language: the lexer, the parser and the compiler that turns a
# robot's source and its include files into a program of the robot machine,
# and the compiler's listing. The hub never links it: `compile`, the
# debugger and the editor syntax files do.
"""
COMPILE_COMMENT = """\
# What `compile NAME` does over the current folder: the robot's files found
# whatever their letter case, the compiled robot and ERROR.TXT written, and
# the messages for the terminal with the "did you mean" of a misspelled
# name. main.cpp below is the program around it.
"""
REPLAY_COMMENT = """\
# Replays: a recorded match (its file format, packed with zlib), the scene
# that it holds for every tick, the recorder that a match writes it with,
# and the play folder's replays. The arena programs record them, play them
# back and export them.
"""


def fix_include_of_exchange(path, notes):
    """replay.h took the match number's type from the arena programs'
    exchange header, which only names the one in files/exchange.h: the
    replay library below the arena programs takes it from there."""
    if not os.path.isfile(path):
        return
    text = read(path)
    old = '#include "programs/arena/exchange.h"'
    if old not in text:
        return
    text = text.replace(old, '#include "files/exchange.h"')
    text = re.sub(r"(namespace gearfray::arena \{\n)",
                  r"\1\nusing files::MatchNumber;\n", text, count=1)
    write(path, text)
    notes.append(f"{path}: the match number's type from files/exchange.h")


def link_graph():
    graph = {}
    for path in git("ls-files", "-z").split("\0"):
        if not path.endswith("CMakeLists.txt") or not os.path.isfile(path):
            continue
        for name, _, _, args in statements(read(path)):
            tokens = cmake_tokens(args)
            if name == "target_link_libraries" and tokens:
                graph.setdefault(tokens[0], set()).update(
                    t for t in tokens[1:] if t not in ("PUBLIC", "PRIVATE", "INTERFACE"))
    return graph


def reached(graph, target):
    seen = set()
    todo = [target]
    while todo:
        for link in graph.get(todo.pop(), ()):
            if link not in seen:
                seen.add(link)
                todo.append(link)
    return seen


def own_includes(folder, names):
    """The project headers that a target's sources include, through the
    headers of its own folder."""
    todo = [os.path.join(folder, n) for n in names if os.path.isfile(os.path.join(folder, n))]
    seen = set()
    headers = set()
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        for inc in includes_of(read(p)):
            headers.add(inc)
            if os.path.dirname(inc) == folder and os.path.isfile(inc):
                todo.append(inc)
    return headers


def add_links_for_includes(kind, paths):
    graph = link_graph()
    for path in paths:
        if not os.path.isfile(path):
            continue
        text = read(path)
        folder = os.path.dirname(path)
        sources = target_sources_in(text)
        additions = []
        done = set()
        for name, start, end, args in statements(text):
            tokens = cmake_tokens(args)
            # Sources added to a test program of another folder count for
            # that program.
            if not tokens or not (name == kind or (kind == "add_executable"
                                                   and name == "target_sources")):
                continue
            target = tokens[0]
            if name == "target_sources" and target in done:
                continue
            done.add(target)
            have = reached(graph, target) | {target}
            needed = []
            for header in sorted(own_includes(folder, sources.get(target, []))):
                lib = library_of_header(header)
                if lib in NEW_LIBRARIES and lib not in have and lib not in needed:
                    needed.append(lib)
            if needed:
                scope = "PUBLIC" if name == "add_library" else "PRIVATE"
                indent = re.match(r"[ \t]*", text[start:]).group(0)
                additions.append((end, f"\n{indent}target_link_libraries({target} {scope} "
                                       f"{' '.join(needed)})"))
        for end, line in sorted(additions, reverse=True):
            text = text[:end] + line + text[end:]
        write(path, text)


# --- The README's map of the code -----------------------------------------

README_TABLE_ROWS = {
    "lang/": "the robot language: the lexer, the parser, the scopes, the expressions, the emitter and the compiler that turns a robot's source and its include files into a program of the robot machine, and the listing (`gearfray_lang`, tested by `lang_tests`); the tests' helpers that compile and run a robot (`test_support.h`)",
    "machine/": "the robot machine that the arena programs run robots on (its threaded dispatch and the portable switch, the built-ins, the opcodes), the program it runs, the `.rac` file and its checking loader, the world the machine sees (`world.h`), the robots' memory between matches (`memory_file.h`) and the robot files of the current folder (`folder.h`) (`gearfray_machine`, tested by `machine_tests`); the recording robot world of the tests (`recording_world.h`, in `gearfray_machine_testing`) and the reference machine of the tests and the benchmark (`baseline_machine.cpp`, in `gearfray_machine_baseline`)",
    "robots/": "the robots: `robots/samples/` holds the sample robots, `robots/ladder/` the ladder's",
    "replay/": "replays: the replay file (`replay.h`, the format of `docs/replay-format.md`, packed with zlib), the scene that it holds for every tick (`scene.h`), the recorder a match writes it with (`replay_recorder.h`) and the play folder's replays (`replay_files.h`) (`gearfray_replay`)",
    "programs/compile/": "the `compile` program, installed with the other companion programs, and what it does over the current folder with its messages for the terminal and the \"did you mean\" (`compile_command.h`, `suggestion.h`, in `gearfray_compile_tool`, tested by `compile_tests`)",
}
README_FOLDER_ORDER = [
    "shell/", "cli/", "workshop/", "match/", "sound/", "audio/", "platform/", "files/",
    "terminal/", "rules/", "lang/", "machine/", "robots/", "world/", "replay/",
    "programs/compile/", "programs/debug/", "programs/edit/", "programs/syntax/",
    "programs/colour/", "programs/arena/", "programs/challenge/", "programs/league/",
]
# The layers of the folders split here and of the companion programs; the
# hub's lines of the list stay as they are.
README_LAYERS = """\
- `machine/`: `files/`; `lang/`: `machine/`, `files/`;
- `world/`: `machine/`; `replay/`: `world/`, `files/`; `programs/syntax/`: `lang/`, `machine/`;
- `programs/compile/`: `lang/`, `machine/`, `files/`, `cli/`; `programs/edit/`: `cli/`;
- `programs/arena/`: `replay/`, `world/`, `machine/`, `sound/`, `audio/`, `programs/colour/`, `files/`, `terminal/`, `cli/`;
- `programs/debug/`: `world/`, `lang/`, `machine/`, `programs/colour/`, `files/`, `terminal/`, `cli/`;
- `programs/league/`: `world/`, `programs/arena/` (the machine controller its games run), `files/`, `cli/`;
- `programs/challenge/`: `programs/league/`, `lang/`, `machine/`, `files/`, `cli/`.
"""


def rewrite_readme(notes):
    """The map of the code: one row for each folder of the new layout, the
    rows of folders these rules do not know kept as they were, and the list
    of layers for the new folders."""
    if not os.path.isfile("README.md"):
        return
    text = read("README.md")
    section = re.search(r"(?ms)^## The code\n.*?(?=^## )", text)
    if not section:
        notes.append("README.md: no section \"The code\"; its map is left as it was")
        return
    body = section.group(0)
    table = re.search(r"(?m)^\| folder \| what it holds \|\n\|---\|---\|\n(?:\|.*\n)+", body)
    if table:
        rows = {}
        extra = []
        for line in table.group(0).splitlines()[2:]:
            m = re.match(r"\| `([^`]+)` \|", line)
            key = m.group(1) if m else None
            # The rows of the folders split here are written anew; the
            # others keep their words, their paths rewritten above.
            if key in README_TABLE_ROWS:
                continue
            if key in README_FOLDER_ORDER:
                rows[key] = line
            else:
                extra.append(line)
        for key, what in README_TABLE_ROWS.items():
            rows[key] = f"| `{key}` | {what} |"
        ordered = [rows[k] for k in README_FOLDER_ORDER if k in rows]
        ordered += [r for k, r in rows.items() if k not in README_FOLDER_ORDER]
        # Rows of folders that no rule here names (docs/, tests/, ...) follow.
        new_table = "| folder | what it holds |\n|---|---|\n" + "\n".join(ordered + extra) + "\n"
        body = body.replace(table.group(0), new_table)
    layers = re.search(r"(?m)^- `cli/`.*\n(?:- .*\n)+", body)
    if layers:
        kept = []
        placed = False
        for line in layers.group(0).splitlines(keepends=True):
            first = re.match(r"- `([^`]+)`", line).group(1)
            if first.startswith(("robots/", "world/", "programs/", "lang/", "machine/", "replay/")):
                if not placed:
                    if kept and kept[-1].endswith(".\n"):
                        kept[-1] = kept[-1][:-2] + ";\n"
                    kept.append(README_LAYERS)
                    placed = True
                continue
            kept.append(line)
        if not placed:
            kept.append(README_LAYERS)
        body = body.replace(layers.group(0), "".join(kept))
    else:
        notes.append("README.md: no list of layers found; left as it was")
    text = text.replace(section.group(0), body)
    # The machine's benchmark is in machine/ now, not in robots/.
    text = text.replace("| `machine_bench` (`robots/`) |", "| `machine_bench` (`machine/`) |")
    write("README.md", text)


# --- The run --------------------------------------------------------------

def main():
    top = git("rev-parse", "--show-toplevel").strip()
    if os.path.realpath(top) != os.path.realpath(os.getcwd()):
        fail(f"run this at the top of the checkout ({top})")
    if os.path.isdir("lang") or os.path.isdir("machine") or os.path.isdir("programs") \
            or not os.path.isfile("robots/CMakeLists.txt"):
        fail("the tree is laid out already (lang/, machine/ or programs/ is there, or "
             "robots/CMakeLists.txt is not): nothing done")
    if git("status", "--porcelain", "--untracked-files=no").strip():
        fail("the checkout has changes that are not committed: commit or stash them first")

    tracked = [p for p in git("ls-files", "-z").split("\0") if p]
    moves, unknown = plan_moves(tracked)
    old_files = set(tracked)
    old_folders = set()
    for p in tracked:
        parts = p.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            old_folders.add("/".join(parts[:i]))

    # What left each split CMake file's folder, by name, before the moves.
    left_robots = {os.path.basename(o) for o, n in moves.items()
                   if o.startswith("robots/") and not n.startswith("machine/")}
    left_arena = {os.path.basename(o) for o, n in moves.items()
                  if o.startswith("tools/arena/") and not n.startswith("programs/arena/")}

    print(f"relayout: moving {len(moves)} files")
    for old, new in sorted(moves.items()):
        os.makedirs(os.path.dirname(new), exist_ok=True)
    # One git mv per destination folder keeps the run short.
    by_folder = {}
    for old, new in sorted(moves.items()):
        by_folder.setdefault(os.path.dirname(new), []).append((old, new))
    for folder, pairs in sorted(by_folder.items()):
        for old, new in pairs:
            if os.path.basename(old) != os.path.basename(new):
                git("mv", old, new)
        same = [o for o, n in pairs if os.path.basename(o) == os.path.basename(n)]
        if same:
            git("mv", "-k", *same, folder + "/")
        for old, new in pairs:
            if not os.path.exists(new):
                fail(f"git mv left {old} where it was")
            print(f"  {old} -> {new}")
    if unknown:
        print("relayout: files of robots/ that no rule names, placed by their includes: "
              + ", ".join(f"{u} -> {moves['robots/' + u]}" for u in unknown))

    notes = []
    # Header guards follow the header's path.
    for old, new in moves.items():
        if new.endswith(".h"):
            text = read(new)
            updated = text.replace(guard_of(old), guard_of(new))
            if updated != text:
                write(new, updated)

    # Every reference to a moved path, over every tracked text file.
    moved_to = {new: old for old, new in moves.items()}
    now_tracked = [p for p in git("ls-files", "-z").split("\0") if p and os.path.isfile(p)]
    rewritten = 0
    for path in now_tracked:
        if path in UNTOUCHED or path.startswith("fuzz/corpus/"):
            continue
        name = os.path.basename(path)
        if not (path.endswith(TEXT_SUFFIXES) or name in ("rules", "control", "copyright", "run",
                                                        "weekly", "play", "test", ".gitignore",
                                                        "changelog", "format", "install")
                or "/" not in path and "." not in name):
            continue
        try:
            text = read(path)
        except OSError:
            continue
        if "\0" in text:
            continue
        new_text, count = rewrite_paths(text, moves, old_files, old_folders,
                                        code=path.endswith((".cpp", ".h", ".c")),
                                        prose=path.endswith(".md"))
        if name == "CMakeLists.txt" and path in moved_to:
            new_text = rewrite_current_source_dir(new_text, moved_to[path], path, moves,
                                                  old_files, old_folders)
        if path.endswith(("CMakeLists.txt", ".cmake", ".sh", ".md")) or name in ("run", "weekly"):
            for old, new in TARGET_RENAMES.items():
                new_text = re.sub(r"(?<![\w])" + re.escape(old) + r"(?![\w])", new, new_text)
        if new_text != text:
            write(path, new_text)
            rewritten += 1
            print(f"  rewrote {path} ({count} paths)")

    # The CMake files of the split folders.
    machine_cmake = "machine/CMakeLists.txt"
    text = read(machine_cmake)
    original_robots_cmake = text
    text, lost_robots = remove_moved_sources(text, left_robots)
    write(machine_cmake, text)

    arena_cmake = "programs/arena/CMakeLists.txt"
    if os.path.isfile(arena_cmake):
        text = read(arena_cmake)
        text, _ = remove_moved_sources(text, left_arena)
        write(arena_cmake, text)

    fix_include_of_exchange("replay/replay.h", notes)
    text = read(machine_cmake)
    said = "# The robot language, the .rac file and the robot machine. The hub never\n" \
           "# links this library: the `compile` program and the arena programs do.\n"
    if said in text:
        write(machine_cmake, text.replace(said, (
            "# The robot machine, the program it runs and the .rac file. The hub never\n"
            "# links this library: the compiler (lang/) and the companion programs do.\n")))

    old_tests = next((t for t, names in target_sources_in(original_robots_cmake).items()
                      if any(n.endswith("_test.cpp") for n in names)), "robots_tests")
    old_tests = TARGET_RENAMES.get(old_tests, old_tests)
    robots_cmake_for_tests = read(machine_cmake)

    if os.path.isdir("lang"):
        lang_text, _ = library_cmake("lang", "gearfray_lang", LANG_COMMENT,
                                     (robots_cmake_for_tests, old_tests))
        write("lang/CMakeLists.txt", lang_text)
        git("add", "lang/CMakeLists.txt")
        print("  wrote lang/CMakeLists.txt")
    if os.path.isdir("programs/compile") and folder_has_lib("programs/compile"):
        compile_text, _ = library_cmake("programs/compile", "gearfray_compile_tool",
                                        COMPILE_COMMENT, (robots_cmake_for_tests, old_tests))
        path = "programs/compile/CMakeLists.txt"
        write(path, compile_text + "\n" + read(path))
        print(f"  wrote the compile program's library into {path}")
    if os.path.isdir("replay"):
        replay_text, _ = library_cmake("replay", "gearfray_replay", REPLAY_COMMENT, (None, None),
                                       extra_links=" PRIVATE ZLIB::ZLIB",
                                       preamble="find_package(ZLIB REQUIRED)\n")
        write("replay/CMakeLists.txt", replay_text)
        git("add", "replay/CMakeLists.txt")
        print("  wrote replay/CMakeLists.txt")

    # gearfray_robots, one library before, is what each target includes.
    for path in [p for p in git("ls-files", "-z").split("\0")
                 if p.endswith("CMakeLists.txt") and os.path.isfile(p)]:
        text = read(path)
        if "gearfray_robots" not in text and path not in (machine_cmake, arena_cmake):
            continue
        folder = os.path.dirname(path)
        sources = target_sources_in(text)
        pieces = []
        last = 0
        for name, start, end, args in statements(text):
            tokens = cmake_tokens(args)
            if not tokens:
                continue
            if name == "target_link_libraries" and "gearfray_robots" in tokens:
                target = tokens[0]
                own = [os.path.join(folder, s) for s in sources.get(target, [])]
                self_lib = target if target.startswith("gearfray_") else None
                libs = libraries_for(own, exclude=(self_lib,)) or ["gearfray_machine"]
                libs = [l for l in libs if l.startswith("gearfray_machine") or l in (
                    "gearfray_lang", "gearfray_compile_tool")] or ["gearfray_machine"]
                if path == machine_cmake and target == "gearfray_machine":
                    libs = []
                libs = [l for l in libs if l not in tokens]
                body = re.sub(r"(?<![\w])gearfray_robots(?![\w])[ \t]*",
                              (" ".join(libs) + " ") if libs else "", text[start:end])
                body = re.sub(r"[ \t]+\)$", ")", body)
                body = re.sub(r"[ \t]+\n", "\n", body)
                pieces.append(text[last:start])
                pieces.append(body)
                last = end
            elif name == "gearfray_fuzz_target" and "gearfray_robots" in tokens:
                libs = libraries_for([t for t in tokens if t.endswith(".cpp")]) or ["gearfray_machine"]
                libs = [l for l in libs if l in ("gearfray_lang", "gearfray_machine")] or ["gearfray_machine"]
                pieces.append(text[last:start])
                pieces.append(re.sub(r"(?<![\w])gearfray_robots(?![\w])", " ".join(libs),
                                     text[start:end]))
                last = end
        pieces.append(text[last:])
        text = "".join(pieces)
        text = re.sub(r"(?<![\w])gearfray_robots(?![\w])", "gearfray_machine", text)
        write(path, text)

    # Every target links the new libraries that its sources include and
    # that it does not reach through what it links already (the one library
    # before gave it all three): libraries first, then the programs.
    cmake_files = [p for p in git("ls-files", "-z").split("\0")
                   if p.endswith("CMakeLists.txt") and os.path.isfile(p)]
    for kind in ("add_library", "add_executable"):
        add_links_for_includes(kind, cmake_files)

    # The top CMake file adds the new folders in the place of the old.
    top_cmake = read("CMakeLists.txt")
    def subdirectory(old, news):
        nonlocal top_cmake
        pattern = re.compile(r"(?m)^([ \t]*)add_subdirectory\(" + re.escape(old) + r"([ \t][^)]*)?\)")
        m = pattern.search(top_cmake)
        if not m:
            fail(f"CMakeLists.txt has no add_subdirectory({old} ...)")
        options = m.group(2) or ""
        lines = "\n".join(f"{m.group(1)}add_subdirectory({n}{options})" for n in news if os.path.isdir(n))
        top_cmake = top_cmake[:m.start()] + lines + top_cmake[m.end():]
    subdirectory("robots", ["machine", "lang"])
    subdirectory("arena", ["world", "replay"])
    subdirectory("tools", ["programs"])
    write("CMakeLists.txt", top_cmake)

    rewrite_readme(notes)
    git("add", "-u")
    for note in notes:
        print(f"relayout: {note}")
    print(f"relayout: done: {len(moves)} files moved, {rewritten} files rewritten; "
          "review with `git status` and `git diff --cached`, then commit")


if __name__ == "__main__":
    try:
        main()
    except Exception:
        print("relayout: stopped half-way; `git reset --hard && git clean -fd -- lang machine "
              "programs replay world` puts the checkout back", file=sys.stderr)
        raise
