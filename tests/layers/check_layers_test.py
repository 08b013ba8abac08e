#!/usr/bin/env python3
"""The layer check against small trees with planted faults, and against the real table."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(SOURCE, "scripts", "check_layers.py")

TABLE = """kv_library(low   lib/low   DEPS KV::Threads)
kv_library(side  lib/side  DEPS)
kv_library(mid   lib/mid   DEPS kv_low)
kv_library(high  lib/high  DEPS kv_mid)
"""
CLEAN = {
    "lib/low/Low.h": "#pragma once\n#include <cstdint>\n",
    "lib/low/Low.cpp": '#include "lib/low/Low.h"\n',
    "lib/mid/Mid.h": '#pragma once\n#include "lib/low/Low.h"\n',
    "lib/high/High.cpp": '#include "lib/mid/Mid.h"\n',
    "lib/side/Side.h": "#pragma once\n",
    "tests/lib/mid/MidTest.cpp": '#include "lib/mid/Mid.h"\n#include "lib/low/Low.h"\n',
}


def run(root, table=None):
    args = [sys.executable, CHECK, "--root", root] + (["--table", table] if table else [])
    p = subprocess.run(args, capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout


def make_tree(root, files, table=TABLE):
    os.makedirs(os.path.join(root, "cmake"))
    with open(os.path.join(root, "cmake", "Layers.cmake"), "w") as f:
        f.write(table)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class CheckLayersTest(unittest.TestCase):
    def tree(self, changes, table=TABLE):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        files = dict(CLEAN)
        files.update(changes)
        make_tree(root, files, table)
        return run(root)

    def test_clean_tree_passes(self):
        self.assertEqual(self.tree({}), (0, ""))

    def test_each_fault_is_named_by_file_and_line(self):
        cases = [
            ("upward include", {"lib/low/Low.cpp": '#include "lib/low/Low.h"\n\n#include "lib/high/High.h"\n',
                                "lib/high/High.h": "#pragma once\n"}, TABLE,
             'lib/low/Low.cpp:3: upward include "lib/high/High.h"'),
            ("include of a row not listed", {"lib/high/High.cpp": '#include "lib/mid/Mid.h"\n#include "lib/side/Side.h"\n'},
             TABLE, 'lib/high/High.cpp:2: "lib/side/Side.h" is in kv_side, which kv_high does not list'),
            ("listed row never included", {}, TABLE.replace("DEPS kv_mid", "DEPS kv_mid kv_low"),
             "cmake/Layers.cmake:4: kv_high lists kv_low but includes none of its headers"),
            ("row listing one above it", {"lib/low/Low.cpp": '#include "lib/low/Low.h"\n#include "lib/mid/Mid.h"\n'},
             TABLE.replace("DEPS KV::Threads", "DEPS kv_mid"), "cmake/Layers.cmake:1: kv_low lists kv_mid, which is not below it"),
            ("header outside every row", {"lib/other/X.h": "#pragma once\n",
                                          "lib/mid/Mid.cpp": '#include "lib/other/X.h"\n'}, TABLE,
             'lib/mid/Mid.cpp:1: "lib/other/X.h" lies in a folder that is no row'),
            ("top row included outside the executables", {"tools/Tool.cpp": '#include "lib/high/High.h"\n',
                                                          "app/App.cpp": '#include "lib/high/High.h"\n',
                                                          "lib/high/High.h": "#pragma once\n"}, TABLE,
             'tools/Tool.cpp:1: "lib/high/High.h" is in kv_high, the top row, which only app/ includes'),
            ("test reaching above its library", {"tests/lib/mid/MidTest.cpp": '#include "lib/mid/Mid.h"\n#include "lib/high/High.h"\n',
                                                 "lib/high/High.h": "#pragma once\n"}, TABLE,
             'tests/lib/mid/MidTest.cpp:2: test includes "lib/high/High.h" of kv_high, which kv_mid does not reach'),
        ]
        for name, changes, table, expected in cases:
            with self.subTest(name):
                code, out = self.tree(changes, table)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_planted_upward_include_in_the_real_table_fails(self):
        # framework/net must build without graphics: one include of a gfx header breaks the table.
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        with open(os.path.join(SOURCE, "cmake", "Layers.cmake")) as f:
            table = f.read()
        make_tree(root, {"framework/net/Planted.cpp": '// planted\n#include "framework/gfx/Image.h"\n',
                         "framework/gfx/Image.h": "#pragma once\n"}, table)
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.assertIn('framework/net/Planted.cpp:2: upward include "framework/gfx/Image.h": kv_gfx stands above kv_net', out)

    def test_start_up_layer_is_for_the_executables_alone(self):
        # main/ sits at the top: the game, the tests of the content and the benchmarks reach the
        # asset lists without it, and only app/ includes it.
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        with open(os.path.join(SOURCE, "cmake", "Layers.cmake")) as f:
            table = f.read()
        make_tree(root, {"main/EntryPoint.h": "#pragma once\n",
                         "app/velmarch.cpp": '#include "main/EntryPoint.h"\n',
                         "game/app/Planted.cpp": '#include "main/EntryPoint.h"\n',
                         "tests/tools/PlantedTest.cpp": '#include "main/EntryPoint.h"\n',
                         "bench/planted.cpp": '#include "main/EntryPoint.h"\n'}, table)
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.assertIn('game/app/Planted.cpp:1: upward include "main/EntryPoint.h": kv_main stands above kv_game_app', out)
        self.assertIn('tests/tools/PlantedTest.cpp:1: "main/EntryPoint.h" is in kv_main, the top row', out)
        self.assertIn('bench/planted.cpp:1: "main/EntryPoint.h" is in kv_main, the top row', out)
        self.assertNotIn("app/velmarch.cpp", out)


if __name__ == "__main__":
    unittest.main()
