#!/usr/bin/env python3
"""scripts/check-includes on small trees: what it passes, what it fails and how it says so."""
import os
import subprocess
import sys
import tempfile
import unittest

script = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-includes')


def run(files, table, beside=None):
    """Writes `files` (path -> text) and `table` into a new tree, and `beside`
    next to the tree, and checks the tree."""
    with tempfile.TemporaryDirectory() as folder:
        root = os.path.join(folder, 'tree')
        written = {**{os.path.join(root, path): text for path, text in {**files, 'layers.txt': table}.items()},
                   **{os.path.join(folder, path): text for path, text in (beside or {}).items()}}
        for path, text in written.items():
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as file:
                file.write(text)
        result = subprocess.run([sys.executable, script, '--root', root, '--table', os.path.join(root, 'layers.txt')],
                                capture_output=True, text=True, cwd=root)
        return result.returncode, result.stdout + result.stderr


# A view above a model: View/Panel.cpp includes the model's header on line 3.
tree = {
    'Model/Clock.h': '#pragma once\n',
    'Model/Clock.cpp': '#include "Model/Clock.h"\n',
    'View/Panel.cpp': '#include <QWidget>\n\n#include "Model/Clock.h"\n#include "Generated/missing.h"\n',
}


class IncludeCheckTest(unittest.TestCase):
    def test_passes_what_the_table_allows(self):
        cases = {
            'the view includes the model': 'View: Model\nModel:\n',
            'a star allows every folder': 'View: *\nModel:\n',
        }
        for name, table in cases.items():
            with self.subTest(name):
                self.assertEqual(run(tree, table), (0, ''))

    def test_fails_naming_file_line_and_folders(self):
        status, output = run(tree, 'View:\nModel:\n')
        self.assertEqual(status, 1)
        self.assertEqual(output, 'View/Panel.cpp:3: includes "Model/Clock.h": View/ may not include Model/ (layers.txt)\n')

    def test_fails_on_a_table_that_goes_round(self):
        status, output = run(tree, 'View: Model\nModel: Store\nStore: View\n')
        self.assertEqual(status, 1)
        self.assertIn('the rows form a cycle: Model -> Store -> View -> Model', output)

    def test_fails_on_folders_without_a_row(self):
        cases = {
            'a file in a folder the table does not name': ({**tree, 'Extra/Thing.cpp': ''}, 'Extra/Thing.cpp: its folder has no row'),
            'an include into such a folder': ({**tree, 'Extra/Thing.h': '', 'Model/Clock.cpp': '#include "Extra/Thing.h"\n'},
                                             'Model/Clock.cpp:1: includes "Extra/Thing.h", whose folder has no row'),
        }
        for name, (files, message) in cases.items():
            with self.subTest(name):
                status, output = run(files, 'View: Model\nModel:\n')
                self.assertEqual(status, 1)
                self.assertIn(message, output)

    def test_a_file_belongs_to_the_longest_folder_named(self):
        files = {**tree, 'Model/Fake/FakeClock.cpp': '#include "Model/Clock.h"\n'}
        self.assertEqual(run(files, 'View: Model\nModel/Fake: Model\nModel:\n'), (0, ''))
        files['Model/Clock.cpp'] = '#include "Model/Fake/FakeClock.cpp"\n'
        status, output = run(files, 'View: Model\nModel/Fake: Model\nModel:\n')
        self.assertEqual(status, 1)
        self.assertIn('Model/Clock.cpp:1: includes "Model/Fake/FakeClock.cpp": Model/ may not include Model/Fake/', output)

    def test_finds_each_include_as_the_compiler_does(self):
        # Model/Clock.cpp reaches View/Panel.h, which Model/ may not include,
        # however the include is spelled.
        files = {**tree, 'View/Panel.h': '#pragma once\n', 'Model/Fake/FakeClock.cpp': ''}
        spellings = {
            'in angle brackets': ('Model/Clock.cpp', '<View/Panel.h>', '<View/Panel.h>'),
            'up from the including folder': ('Model/Clock.cpp', '"../View/Panel.h"', '"../View/Panel.h" (View/Panel.h)'),
            'into a folder and back out': ('Model/Clock.cpp', '"Model/../View/Panel.h"', '"Model/../View/Panel.h" (View/Panel.h)'),
            'up two folders': ('Model/Fake/FakeClock.cpp', '"../../View/Panel.h"', '"../../View/Panel.h" (View/Panel.h)'),
            'beside the file, then out': ('Model/Fake/FakeClock.cpp', '"./../../View/Panel.h"', '"./../../View/Panel.h" (View/Panel.h)'),
        }
        for name, (path, spelling, shown) in spellings.items():
            with self.subTest(name):
                status, output = run({**files, path: f'#include {spelling}\n'}, 'View: Model\nModel:\n')
                self.assertEqual(status, 1)
                self.assertEqual(output, f'{path}:1: includes {shown}: Model/ may not include View/ (layers.txt)\n')

    def test_passes_allowed_includes_however_spelled(self):
        cases = {
            'the model in angle brackets': ('View/Panel.cpp', '<Model/Clock.h>'),
            'up into the model': ('View/Panel.cpp', '"../Model/Clock.h"'),
            'a header beside the file': ('Model/Clock.cpp', '"Clock.h"'),
            'up from a subfolder to its own folder': ('Model/Fake/FakeClock.cpp', '"../Clock.h"'),
            # The compiler walks `Missing/..` through a folder that is not
            # there, and finds nothing.
            'a path through a missing folder': ('Model/Clock.cpp', '"Missing/../View/Panel.cpp"'),
            'a file beside the tree': ('Model/Clock.cpp', '"../../Other.h"'),
        }
        for name, (path, spelling) in cases.items():
            with self.subTest(name):
                self.assertEqual(run({**tree, path: f'#include {spelling}\n'}, 'View: Model\nModel/Fake: Model\nModel:\n', {'Other.h': ''}),
                                 (0, ''))

    def test_a_quoted_include_looks_beside_its_file_first(self):
        # View/Model/Clock.h is View's own: "Model/Clock.h" finds it before
        # the root's Model/Clock.h, while <Model/Clock.h> finds only the latter.
        files = {**tree, 'View/Model/Clock.h': '#pragma once\n', 'View/Panel.cpp': '#include "Model/Clock.h"\n'}
        self.assertEqual(run(files, 'View:\nModel:\n'), (0, ''))
        files['View/Panel.cpp'] = '#include <Model/Clock.h>\n'
        self.assertEqual(run(files, 'View:\nModel:\n'),
                         (1, 'View/Panel.cpp:1: includes <Model/Clock.h>: View/ may not include Model/ (layers.txt)\n'))

    def test_skips_build_folders(self):
        files = {**tree, 'build/CMakeCache.txt': '', 'build/Extra/moc_Thing.cpp': '#include "View/Panel.cpp"\n'}
        self.assertEqual(run(files, 'View: Model\nModel:\n'), (0, ''))


if __name__ == '__main__':
    unittest.main()
