"""The configuration property generator: the project's tables generate, the generated code reads
what the table says, and mistakes in a table stop the build naming the table and line."""

import argparse
import glob
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import configgen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLES = os.path.join(HERE, "..", "..", "..", "lib", "config", "tables")
HEADER = "property\tsection\tkey\tstore\ttype\tdefault\taccess\tflags\tnote\n"


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        shutil.copy(os.path.join(TABLES, "enums.tsv"), self.folder)
        self.out = os.path.join(self.folder, "out")

    def run_generator(self, tables):
        args = argparse.Namespace(out=self.out, name="", tables=tables)
        configgen.generate(args)

    def table(self, rows, directive="#! class TThing interface IThing\n"):
        path = os.path.join(self.folder, "Thing.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(directive + HEADER + "".join(row + "\n" for row in rows))
        return [os.path.join(self.folder, "enums.tsv"), path]

    def read(self, name):
        with open(os.path.join(self.out, name), encoding="utf-8") as handle:
            return handle.read()

    def test_the_project_tables_generate(self):
        self.run_generator(sorted(glob.glob(os.path.join(TABLES, "*.tsv"))))
        produced = os.listdir(self.out)
        for name in ("ConfigEnumsGen.h", "ConfigSecretsGen.cpp", "OrderConfigGen.h",
                     "OrderConfigCasesGen.h", "DBBackupConfigGen.cpp"):
            self.assertIn(name, produced)
        self.assertIn('{"IMAGE_HANDLING", "ENCRYPTION_KEY"}', self.read("ConfigSecretsGen.cpp"))

    def test_accessors_follow_the_row(self):
        self.run_generator(self.table([
            'Size\t{Server}/S\tK\tstate\tint\t12\trw\tflushed,reset\t-',
            'Mode\tS\tM\tglobal\tenum:TConsentDefault\tcdYes\tr\t-\t-',
            'Path\tS\tP\tglobal\tstring\t=DefaultPath\tw\t-\t-',
        ]))
        code = self.read("ThingGen.cpp")
        self.assertIn('TConfigReadScope storage(*this, TConfigStore::csState);\n'
                      '  return storage->ReadInteger(FServer + std::string("/S"), "K", 12);', code)
        self.assertIn('->UpdateFile();', code)
        self.assertIn('DeleteKey(FServer + std::string("/S"), "K")', code)
        self.assertIn('const TConsentDefault fallback = TConsentDefault::cdYes;', code)
        self.assertNotIn("SetMode", code)
        self.assertNotIn("GetPath", code)
        header = self.read("ThingGen.h")
        self.assertIn("std::string FServer;", header)
        self.assertNotIn("DefaultPath", header, "a write-only row needs no default")
        cases = self.read("ThingCasesGen.h")
        self.assertIn('c.DefaultText = "1";', cases)
        self.assertIn('c.Raw = "19";', cases)

    def test_lowbyte_enum_takes_the_low_eight_bits_of_the_stored_number(self):
        self.run_generator(self.table([
            'Range\tS\tR\tglobal\tenum:TConsentDefault\tcdNo\trw\tlowbyte\t-',
            'Plain\tS\tP\tglobal\tenum:TConsentDefault\tcdNo\trw\t-\t-',
        ]))
        code = self.read("ThingGen.cpp")
        self.assertIn('ConfigEnumFromOrdinal((storage->ReadInteger("S", "R", '
                      'static_cast<std::int32_t>(fallback)) & 0xFF), value)', code)
        self.assertIn('ConfigEnumFromOrdinal(storage->ReadInteger("S", "P", '
                      'static_cast<std::int32_t>(fallback)), value)', code)

    def test_mistakes_name_the_line(self):
        bad_rows = [
            ('X\tS\tK\tglobal\tcolour\t-\trw\t-\t-', "unknown type 'colour'"),
            ('X\tS\tK\tglobal\tint\t-\trw\tsecret\t-', "only a string property can be secret"),
            ('X\t{F}\tK\tglobal\tstring\t-\trw\tsecret\t-', "must be fixed text"),
            ('X\tS\tK\tdisk\tint\t-\trw\t-\t-', "unknown store 'disk'"),
            ('X\tS\tK\tglobal\tenum:TNothing\t-\trw\t-\t-', "enumeration 'TNothing'"),
            ('X\tS\tK\tglobal\tenum:TConsentDefault\tcdMaybe\trw\t-\t-', "no member"),
            ('X\tS\tK\tglobal\tbool\tyes\trw\t-\t-', "true or false"),
            ('X\tS\tK\tglobal\tint\t1\trw\tloud\t-', "unknown flag 'loud'"),
            ('X\tS\tK\tglobal\tint\t1\trw\tlowbyte\t-', "only an enum:<T> property can be lowbyte"),
        ]
        for row, message in bad_rows:
            with self.subTest(row=row):
                with self.assertRaises(TableError) as raised:
                    self.run_generator(self.table([row]))
                self.assertIn("Thing.tsv:3:", str(raised.exception))
                self.assertIn(message, str(raised.exception))
        with self.assertRaises(TableError) as raised:
            self.run_generator(self.table([], directive=""))
        self.assertIn("#! class", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
