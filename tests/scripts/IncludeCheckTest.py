#!/usr/bin/env python3
"""scripts/check-includes on small trees: what it passes, what it fails and how it says so."""
import os
import subprocess
import sys
import tempfile
import unittest

script = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-includes')


def run(files, table):
    """Writes `files` (path -> text) and `table` into a new tree and checks it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**files, 'layers.txt': table}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as file:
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

    def test_skips_build_folders(self):
        files = {**tree, 'build/CMakeCache.txt': '', 'build/Extra/moc_Thing.cpp': '#include "View/Panel.cpp"\n'}
        self.assertEqual(run(files, 'View: Model\nModel:\n'), (0, ''))


if __name__ == '__main__':
    unittest.main()
