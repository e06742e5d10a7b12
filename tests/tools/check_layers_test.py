#!/usr/bin/env python3
"""The layer check on small trees built in a temporary folder: one fault of each kind."""
import io
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")
sys.path.insert(0, TOOLS)
import check_layers  # noqa: E402

# Includes only downwards, one found beside its includer; a commented-out include and the faults
# of a tests/ file are outside the check.
CLEAN = {
    "platform/core/math.hpp": "#pragma once\n",
    "platform/core/object.hpp": '#pragma once\n#include "math.hpp"\n',
    "platform/data/reflect.hpp": '#pragma once\n#include "platform/core/math.hpp"\n',
    "platform/data/reflect.cpp": '#include "platform/data/reflect.hpp"\n#include "platform/core/object.hpp"\n',
    "platform/render/mesh.hpp": '#include "platform/core/math.hpp"\n// #include "game/egg.hpp"\n',
    "game/egg.hpp": '#include "platform/render/mesh.hpp"\n#include "platform/data/reflect.hpp"\n',
    "game/egg.cpp": '#include "game/egg.hpp"\n#include <vector>\n',
    "platform/ui/button.hpp": "#pragma once\n",
    "app/main.cpp": '#include "game/egg.hpp"\n#include "platform/core/object.hpp"\n#include "platform/ui/button.hpp"\n',
    "tests/core/anything.cpp": '#include "app/main.cpp"\n#include "no/such.hpp"\n',
}


def with_files(changes):
    tree = dict(CLEAN)
    tree.update(changes)
    return tree


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run_check(files, verbose=False):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        out, err = io.StringIO(), io.StringIO()
        faults = check_layers.check(root, out, err, verbose)
        return faults, out.getvalue(), err.getvalue()


class CleanTree(unittest.TestCase):
    def test_passes_and_prints_each_edge_with_its_count(self):
        faults, out, err = run_check(CLEAN)
        self.assertEqual((faults, err), (0, ""))
        edges = [line.strip() for line in out.splitlines()[1:]]
        self.assertEqual(edges, [
            "platform/data -> platform/core: 2",
            "platform/render -> platform/core: 1",
            "game -> platform/data: 1",
            "game -> platform/render: 1",
            "app -> platform/core: 1",
            "app -> platform/ui: 1",
            "app -> game: 1",
        ])

    def test_verbose_names_the_includes_behind_an_edge(self):
        _, out, _ = run_check(CLEAN, verbose=True)
        lines = out.splitlines()
        at = lines.index("  platform/data -> platform/core: 2")
        self.assertEqual([line.split() for line in lines[at + 1:at + 3]],
                         [["platform/data/reflect.cpp:2", "platform/core/object.hpp"],
                          ["platform/data/reflect.hpp:2", "platform/core/math.hpp"]])


class Faults(unittest.TestCase):
    # (what, tree, every fragment the one fault must name)
    CASES = [
        ("upward include", with_files({"platform/data/reflect.cpp": '#include "platform/data/reflect.hpp"\n\n#include "platform/ui/button.hpp"\n'}),
         ["platform/data/reflect.cpp:3", "platform/data", "platform/ui/button.hpp", "platform/ui", "higher layer"]),
        ("engine includes the game", with_files({"platform/ui/button.hpp": '#include "game/egg.hpp"\n'}),
         ["platform/ui/button.hpp:1", "platform/ui", "game/egg.hpp", "higher layer"]),
        ("missing header", with_files({"game/egg.cpp": '#include "game/egg.hpp"\n#include "platform/core/gone.hpp"\n'}),
         ["game/egg.cpp:2", "game", "platform/core/gone.hpp", "does not exist"]),
        ("header outside every module", with_files({"app/main.cpp": '#include "tests/core/anything.cpp"\n'}),
         ["app/main.cpp:1", "app", "tests/core/anything.cpp", "in no module"]),
        ("module without a layer", with_files({"platform/time/clock.hpp": '#include "platform/core/math.hpp"\n'}),
         ["platform/time/clock.hpp", "platform/time", "no place in LAYERS"]),
    ]

    def test_each_fault_fails_the_check_naming_file_line_and_modules(self):
        for what, tree, fragments in self.CASES:
            with self.subTest(what):
                faults, _, err = run_check(tree)
                self.assertEqual(faults, 1, err)
                for fragment in fragments:
                    self.assertIn(fragment, err)

    def test_a_cycle_is_reported_with_the_includes_that_close_it(self):
        tree = with_files({"platform/core/math.hpp": '#include "platform/data/reflect.hpp"\n'})
        faults, _, err = run_check(tree)
        self.assertEqual(faults, 2, err)  # the upward include, and the cycle it closes
        self.assertIn("cycle platform/core -> platform/data -> platform/core "
                      "(platform/core/math.hpp:1, platform/data/reflect.cpp:2)", err)

    def test_a_cycle_is_found_whatever_the_layer_order_says(self):
        tree = with_files({"platform/fx/a.hpp": '#include "platform/gx/b.hpp"\n',
                          "platform/gx/b.hpp": '#include "platform/hx/c.hpp"\n',
                          "platform/hx/c.hpp": '#include "platform/fx/a.hpp"\n'})
        faults, _, err = run_check(tree)
        self.assertEqual(faults, 4, err)  # three modules with no layer, one cycle
        self.assertIn("cycle platform/fx -> platform/gx -> platform/hx -> platform/fx", err)

    def test_a_cycle_is_the_shortest_way_round_and_names_the_rest_of_its_tangle(self):
        links = [("platform/core", "platform/ui"), ("platform/ui", "platform/anim"), ("platform/anim", "platform/core"),
                 ("platform/core", "platform/data"), ("platform/data", "platform/core"), ("game", "platform/core")]
        self.assertEqual(check_layers.find_cycles({link: [] for link in links}),
                         [(["platform/core", "platform/data", "platform/core"],
                           {"platform/core", "platform/data", "platform/ui", "platform/anim"})])


class CommandLine(unittest.TestCase):
    def test_exit_status_follows_the_check(self):
        for what, tree, status in [("clean", CLEAN, 0),
                                   ("upward", with_files({"game/egg.cpp": '#include "app/main.cpp"\n'}), 1)]:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write_tree(root, tree)
                run = subprocess.run([sys.executable, os.path.join(TOOLS, "check_layers.py"), "--root", root],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertTrue(run.stdout.startswith("Include graph between modules"))


if __name__ == "__main__":
    unittest.main()
