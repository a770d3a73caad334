"""The shared table reader: rows and cells, and the build-stopping errors naming file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import halyard_tables as tables  # noqa: E402


_folder = None


def setUpModule():
    global _folder
    _folder = tempfile.TemporaryDirectory()


def tearDownModule():
    _folder.cleanup()


def write(text):
    handle = tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False, encoding="utf-8",
                                         dir=_folder.name)
    handle.write(text)
    handle.close()
    return handle.name


class ReadTable(unittest.TestCase):
    def test_rows_skip_comments_and_blank_lines_and_keep_their_line(self):
        path = write("# families\nname\tvalue\n\nA\t1\n# between\nB\t-\n")
        rows = tables.read_table(path, ["name", "value", "note"], required=["name"])
        self.assertEqual([r["name"] for r in rows], ["A", "B"])
        self.assertEqual(rows[1]["value"], "")
        self.assertEqual(rows[0]["note"], "")
        self.assertEqual(rows[1].line, 6)

    def test_errors_name_file_and_line(self):
        cases = [
            ("name\tcolour\nA\tred\n", ":1: unknown column 'colour'"),
            ("value\n1\n", ":1: missing column 'name'"),
            ("name\tvalue\nA\n", ":2: 1 cells where the header names 2"),
            ("# only a comment\n", ":1: no header line"),
            ("name\tname\nA\tB\n", ":1: a column is named twice"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                path = write(text)
                with self.assertRaises(tables.TableError) as caught:
                    tables.read_table(path, ["name", "value"], required=["name"])
                self.assertEqual(str(caught.exception), path + expected)

    def test_cell_readers(self):
        path = write("name\tflag\tcount\nA\tyes\t0x10\nB\tmaybe\tten\n")
        good, bad = tables.read_table(path, ["name", "flag", "count"])
        self.assertTrue(good.flag("flag"))
        self.assertEqual(good.integer("count"), 16)
        with self.assertRaisesRegex(tables.TableError, r":3: column 'flag' must be yes or no"):
            bad.flag("flag")
        with self.assertRaisesRegex(tables.TableError, r":3: column 'count' must be a whole number"):
            bad.integer("count")

    def test_c_string_round_trips_bytes(self):
        self.assertEqual(tables.c_string('a"b\\c\n'), '"a\\"b\\\\c\\012"')
        self.assertEqual(tables.c_string("é??"), '"\\303\\251\\077\\077"')


if __name__ == "__main__":
    unittest.main()
